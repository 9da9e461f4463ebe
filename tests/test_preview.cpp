// The "Données" tab: the columns, the rows as they will be sent, the graph
// and the points it leaves out.

#include "window_support.h"

#include <cmath>
#include <random>

using namespace eph;
using namespace eph::test;

namespace {

// A line drawn through fewer points strays from the whole one by no more
// than the tolerance, on the slow drifts of an ephemeris as on its jumps.
TEST(PreviewTest, PointsLeftOutOfTheGraphLieWithinTheTolerance)
{
    std::mt19937 random(3);
    // The distance from p to the segment ab, across in units of dx and up
    // in units of dy.
    auto away = [](QPointF p, QPointF a, QPointF b, double dx, double dy) {
        const QPointF u((p.x() - a.x()) / dx, (p.y() - a.y()) / dy), v((b.x() - a.x()) / dx, (b.y() - a.y()) / dy);
        const double along = QPointF::dotProduct(v, v) > 0
                                 ? std::clamp(QPointF::dotProduct(u, v) / QPointF::dotProduct(v, v), 0.0, 1.0)
                                 : 0.0;
        const QPointF off = u - along * v;
        return std::hypot(off.x(), off.y());
    };
    for (int shape = 0; shape < 40; ++shape) {
        SCOPED_TRACE(shape);
        const int n = std::uniform_int_distribution<int>(0, 3000)(random);
        QList<QPointF> points;
        double x = 0, y = 0;
        std::normal_distribution<double> step(0, shape % 4 == 0 ? 1.0 : 0.01);
        for (int k = 0; k < n; ++k) {
            x += shape % 2 ? 0.001 : step(random);
            y += step(random) + (k % 500 == 499 ? 50 : 0);  // now and then a jump
            points.append(QPointF(x, y));
        }
        const double dx = 0.05, dy = 0.05;
        const QList<QPointF> drawn = PointsToDraw(points, dx, dy);
        if (n == 0) {
            EXPECT_TRUE(drawn.isEmpty());
            continue;
        }
        EXPECT_EQ(drawn.first(), points.first());
        EXPECT_EQ(drawn.last(), points.last());
        // The points kept are the line's own, in its order; each one left
        // out lies near the stretch drawn between the kept ones around it.
        qsizetype next = 0;
        for (qsizetype k = 0; k < points.size(); ++k) {
            if (next < drawn.size() && points[k] == drawn[next]) {
                ++next;
                continue;
            }
            ASSERT_GT(next, 0);
            ASSERT_LT(next, drawn.size());
            EXPECT_LE(away(points[k], drawn[next - 1], drawn[next], dx, dy), std::sqrt(2.0) + 1e-9) << k;
        }
        EXPECT_EQ(next, drawn.size());
        // Spans beyond a double's range leave every point in.
        EXPECT_EQ(PointsToDraw(points, HUGE_VAL, dy), points);
        if (shape % 4 != 0 && n > 1000) {
            EXPECT_LT(drawn.size(), n / 2);
        }
    }
}

// The "Données" table's columns are fitted to their values, whether the
// paste came while its tab showed or before it was opened.
TEST(MainFormTest, TheColumnsFitTheirValuesOnceTheTabShows)
{
    const QString page = QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt")));
    for (const int tabBefore : {0, 1}) {
        SCOPED_TRACE(tabBefore);
        Window w;
        w.form.show();
        auto* tabs = w.form.findChild<QTabWidget*>(QStringLiteral("Tabs"));
        tabs->setCurrentIndex(tabBefore);
        w.Paste(page);
        tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        auto* rows = w.form.findChild<QTableView*>(QStringLiteral("PreviewRows"));
        for (int column = 0; column < rows->model()->columnCount(); ++column) {
            const QString value = w.Cell(1, column);
            EXPECT_GT(rows->columnWidth(column), rows->fontMetrics().horizontalAdvance(value)) << column << " " << value.toStdString();
        }
        EXPECT_EQ(w.form.Preview().GraphTitle(), u"Graphe polaire : α, r");
    }
}

TEST(MainFormTest, GraphIsRedrawnAtEachAnalysisWhileItsTabShows)
{
    Window w;
    w.form.show();
    w.form.findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(1);
    const QString page = QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt")));
    for (int i = 0; i < 3; ++i) {
        w.Paste(page);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.form.Preview().GraphTitle(), u"Graphe polaire : α, r");
    }
    w.Paste(QStringLiteral("pas un tableau"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.form.Preview().GraphTitle().isEmpty());
    w.Paste(QStringLiteral("Date;X(au);Y(au)\n") +
            QStringLiteral("2024-12-25T00:00:00;1;0\n2024-12-26T00:00:00;0;1\n2024-12-27T00:00:00;-1;0\n"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.form.Preview().GraphTitle(), u"Graphe orthonormé : y selon x");
}

TEST(MainFormTest, IgnoredChannelsAreListedApart)
{
    Window w;
    w.Paste(QStringLiteral("Date;Remarque;DEC(deg)\n") +
            QStringLiteral("2024-12-25T00:00:00;5;24.5\n2024-12-26T00:00:00;5;24.6\n2024-12-27T00:00:00;5;24.7\n"));
    const ChannelsModel& channels = w.form.Preview().Channels();
    ASSERT_EQ(channels.rowCount(), 3);
    EXPECT_EQ(channels.data(channels.index(1, 4)).toString(), u"ignorée");
    EXPECT_EQ(channels.data(channels.index(1, 4), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_EQ(channels.data(channels.index(2, 3)).toString(), u"angle");
    EXPECT_EQ(w.form.Preview().Rows().columnCount(), 3);  // t, δ, Date
}

// The graph draws the values as they are sent, and its axes say in what.
TEST(MainFormTest, TheGraphFollowsTheAngleUnit)
{
    Window w;
    w.form.show();
    w.form.findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(1);
    w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
    auto graph = [&] {
        QChart* chart = w.form.findChild<QChartView*>()->chart();
        struct Drawn {
            QStringList titles;
            double angleMax;
            QPointF first;
        } drawn{{}, 0, {}};
        for (QAbstractAxis* axis : chart->axes())
            drawn.titles << axis->titleText();
        auto* angle = qobject_cast<QValueAxis*>(chart->axes().first());
        drawn.angleMax = angle ? angle->max() : 0;
        drawn.first = static_cast<QLineSeries*>(chart->series().first())->at(0);
        return drawn;
    };
    const auto degrees = graph();
    EXPECT_EQ(degrees.titles, (QStringList{"α (°)", "r (ua)"}));
    EXPECT_EQ(degrees.angleMax, 360);
    EXPECT_NEAR(degrees.first.x(), 120.05144, 1e-9);
    w.Trigger("RadianBtn");
    const auto radians = graph();
    EXPECT_EQ(radians.titles, (QStringList{"α (rad)", "r (ua)"}));
    EXPECT_NEAR(radians.angleMax, 2 * M_PI, 1e-12);
    EXPECT_NEAR(radians.first.x(), 2.095292899760, 1e-12);
    EXPECT_EQ(radians.first.y(), degrees.first.y());  // a distance is not an angle

    // The orthonormal graph names its units too.
    w.Paste(QStringLiteral("Date;X(au);Y(au)\n") +
            QStringLiteral("2024-12-25T00:00:00;1;0\n2024-12-26T00:00:00;0;1\n2024-12-27T00:00:00;-1;0\n"));
    EXPECT_EQ(graph().titles, (QStringList{"x (ua)", "y (ua)"}));
}

}  // namespace
