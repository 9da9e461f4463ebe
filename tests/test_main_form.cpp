// The main window, driven through its actions as a user would, on the
// offscreen platform. Modal boxes are answered by a recording seam.

#include "app/about_box.h"
#include "app/constante_dlg.h"
#include "app/application.h"
#include "app/main_form.h"
#include "app/preview.h"
#include "app/user_dialogs.h"
#include "link_support.h"
#include "test_support.h"
#include "transfer/link/local_server.h"

#include <QAction>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QElapsedTimer>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <random>

using namespace eph;
using eph::test::French;
using eph::test::Example;
using eph::test::Golden;
using eph::test::kUnusable;
using eph::test::ReadFixture;

namespace {

const QUrl kImcceForm(QStringLiteral("https://ssp.imcce.fr/forms/ephemeris"));

// Answers the boxes and records what was asked.
struct RecordingDialogs : UserDialogs {
    QStringList messages;
    int confirmations = 0;
    bool confirmAnswer = false;
    QString fileToOpen;
    QStringList dialogsShown;
    // How a modal dialog is answered; by default the destination dialog
    // takes "Nouveau fichier".
    std::function<int(QDialog&)> answer = [](QDialog& dialog) {
        if (auto* destination = qobject_cast<TConstanteDlg*>(&dialog)) destination->FileBtnClick();
        return dialog.result();
    };
    QList<QUrl> urlsOpened;
    bool urlOpens = true;

    void ShowMessage(QWidget*, const QString& text) override { messages << text; }
    QString confirmInformative;
    bool Confirm(QWidget*, const QString& text, const QString& informative) override
    {
        ++confirmations;
        confirmInformative = informative;
        EXPECT_EQ(text, u"Sauvegarde");
        return confirmAnswer;
    }
    bool MessageWithChoice(QWidget*, const QString& text, const QString&) override
    {
        messages << text;
        return false;
    }
    QString OpenFileName(QWidget*) override { return fileToOpen; }
    QString programToChoose;
    QString ProgramFileName(QWidget*, const QString&) override { return programToChoose; }
    int Exec(QDialog& dialog) override
    {
        dialogsShown << dialog.objectName();
        dialog.setResult(QDialog::Accepted);
        return answer(dialog);
    }
    bool OpenUrl(const QUrl& url) override
    {
        urlsOpened << url;
        return urlOpens;
    }
};


QClipboard* Clipboard() { return QGuiApplication::clipboard(); }

// A Mesurane that accepts everything, in this process, on the window's
// temporary channel.
struct AcceptingMesurane {
    QStringList lines;
    LocalServer server{LocalServer::Handlers{
        [](const QString&) { return true; }, [](const QString&, const QString&) { return true; },
        [](const QString&, const QString&) { return std::optional<QString>(QString()); },
        [](const QString&, const QString&) { return true; }}};

    explicit AcceptingMesurane(const QString& channel)
    {
        QString error;
        EXPECT_TRUE(server.Listen(channel, QStringLiteral("Mesurane"), error)) << error.toStdString();
        server.onLine = [this](const QByteArray& line) { lines << QString::fromUtf8(line); };
    }
};

struct Window {
    RegionalSettings rs = French();
    RecordingDialogs dialogs;
    eph::test::TempLink link;
    AcceptingMesurane mesurane{link.channel};
    TMainForm form{rs, dialogs, WebPages{kImcceForm, QUrl()}, link.Place()};

    QAction* Action(const char* name)
    {
        auto* action = form.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    void Trigger(const char* name) { Action(name)->trigger(); }
    bool Enabled(const char* name) { return Action(name)->isEnabled(); }
    QString Pane() { return form.findChild<QPlainTextEdit*>(QStringLiteral("Memo"))->toPlainText(); }
    QString Panel(int p) { return form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(p))->text(); }
    void Paste(const QString& text)
    {
        Clipboard()->setText(text);
        Trigger("PasteBtn");
    }
    // The first line of each message shown (the detail line left out).
    QStringList Messages() const
    {
        QStringList first;
        for (const QString& m : dialogs.messages)
            first << m.section(u'\n', 0, 0);
        return first;
    }
    QString Cell(int row, int column) const
    {
        const RowsModel& rows = form.Preview().Rows();
        return rows.data(rows.index(row, column)).toString();
    }
};

TEST(MainFormTest, StartsWithItsControlsInPlace)
{
    Window w;
    EXPECT_EQ(w.form.windowTitle(), u"Lecture d'un fichier d'éphémérides");
    const QStringList captions{"IMCCE", "Coller", "Ouvrir...", "Degré", "Mesurane", "RàZ", "A propos...", "Quitter"};
    const char* names[] = {"BdlBtn", "PasteBtn", "ToolButton2", "RadianBtn",
                           "RegSaveBtn", "RazBtn", "ToolButton3", "ToolButton1"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(w.Action(names[i])->text(), captions[i]);
        EXPECT_EQ(w.Enabled(names[i]), i != 4 && i != 5);
        auto* button = w.form.findChild<QToolButton*>(QString::fromLatin1(names[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(65, 42));
        EXPECT_EQ(button->iconSize(), QSize(20, 20));
        EXPECT_FALSE(w.Action(names[i])->icon().isNull());
    }
    EXPECT_TRUE(w.Action("RadianBtn")->isCheckable());
    EXPECT_FALSE(w.Action("RadianBtn")->isChecked());
    auto* help = w.form.findChild<QPlainTextEdit*>(QStringLiteral("MemoAide"));
    EXPECT_FALSE(help->isEnabled());
    EXPECT_EQ(help->height(), 132);
    EXPECT_EQ(help->toPlainText().split(u'\n').size(), 6);
    EXPECT_TRUE(help->toPlainText().contains(u"cliquer sur le bouton \"Coller\" \n"));
    EXPECT_FALSE(w.form.WatchActive());
    EXPECT_FALSE(w.form.Acq().AcqFaite);
    EXPECT_EQ(w.form.size(), QSize(767, 460));
}

TEST(MainFormTest, PasteShowsTheCountsEnablesTheButtonsAndFillsThePreview)
{
    Window w;
    w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
    EXPECT_TRUE(w.Pane().startsWith(u"Aller au contenu principal\nLogo IMCCE"));
    EXPECT_EQ(w.Panel(0), u"30 lignes");
    EXPECT_EQ(w.Panel(1), u"12 données");
    EXPECT_TRUE(w.Enabled("RegSaveBtn"));
    EXPECT_TRUE(w.Enabled("RazBtn"));
    EXPECT_TRUE(w.dialogs.messages.isEmpty());

    const RowsModel& rows = w.form.Preview().Rows();
    EXPECT_EQ(rows.rowCount(), 12);
    EXPECT_EQ(rows.columnCount(), 8);  // t α δ r Vmag Phase Elong, then Date
    EXPECT_EQ(rows.headerData(1, Qt::Horizontal).toString(), u"α\n°");  // read in hours, sent in degrees
    EXPECT_EQ(rows.headerData(7, Qt::Horizontal).toString(), u"Date");
    EXPECT_EQ(w.Cell(0, 1), u"120,05144");
    EXPECT_EQ(w.Cell(1, 0), u"0,25");
    EXPECT_EQ(w.Cell(11, 7), u"27 déc. 2024");
    const ChannelsModel& channels = w.form.Preview().Channels();
    EXPECT_EQ(channels.rowCount(), 7);
    EXPECT_EQ(channels.data(channels.index(1, 4)).toString(), u"envoyée");

    // The graph the document suggests is drawn once the tab shows.
    w.form.show();
    w.form.findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(1);
    EXPECT_EQ(w.form.Preview().GraphTitle(), u"Graphe polaire : α, r");
}

// A table of thousands of rows: the status bar's counts show whole.
TEST(MainFormTest, TheCountsOfALargeTableShowWhole)
{
    Window w;
    w.form.show();
    const QString page = QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt")));
    const qsizetype header = page.indexOf(QStringLiteral("2024-"));
    const qsizetype footer = page.indexOf(QStringLiteral("\n\n"), header);
    const QString rows = page.sliced(header, footer - header + 1);
    w.Paste(page.first(header) + rows.repeated(800) + page.sliced(footer));
    EXPECT_EQ(w.Panel(1), u"9600 données");
    QCoreApplication::processEvents();
    for (int p : {0, 1}) {
        SCOPED_TRACE(p);
        const auto* panel = w.form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(p));
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
    }
}

// A long text shows whole in the pane, whatever the pieces it comes in:
// lines of every length, one longer than any piece, and no line end last.
TEST(MainFormTest, ThePaneShowsTheWholeTextPieceByPiece)
{
    Window w;
    w.form.show();
    QString text = QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt")));
    std::mt19937 random(7);
    for (int k = 0; k < 3000; ++k)
        text += QString(std::uniform_int_distribution<int>(0, 400)(random), QChar(u'a' + k % 26)) + u'\n';
    text += QStringLiteral("é").repeated(600 * 1024) + u'\n' + QStringLiteral("fin");
    w.Paste(text);
    auto* pane = w.form.findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
    EXPECT_LT(pane->document()->characterCount(), text.size() / 4);  // the rest comes from the event loop
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->document()->characterCount() - 1 == text.size(); }, 60000));
    EXPECT_EQ(w.Pane(), text);
}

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
    w.Paste(QStringLiteral("Date;Magnitude;DEC(deg)\n") +
            QStringLiteral("2024-12-25T00:00:00;5;24.5\n2024-12-26T00:00:00;5;24.6\n2024-12-27T00:00:00;5;24.7\n"));
    const ChannelsModel& channels = w.form.Preview().Channels();
    ASSERT_EQ(channels.rowCount(), 3);
    EXPECT_EQ(channels.data(channels.index(1, 4)).toString(), u"ignorée");
    EXPECT_EQ(channels.data(channels.index(1, 4), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_EQ(channels.data(channels.index(2, 3)).toString(), u"angle");
    EXPECT_EQ(w.form.Preview().Rows().columnCount(), 3);  // t, δ, Date
}

TEST(MainFormTest, WatchPastesOnlyBeyond128Characters)
{
    Window w;
    w.Trigger("BdlBtn");
    EXPECT_EQ(w.dialogs.urlsOpened, QList<QUrl>{kImcceForm});
    ASSERT_TRUE(w.form.WatchActive());
    EXPECT_TRUE(Clipboard()->text().isEmpty());

    Clipboard()->setText(QString(128, u'x'));
    w.form.TimerTimer();
    EXPECT_TRUE(w.Pane().isEmpty());
    EXPECT_TRUE(w.form.WatchActive());

    Clipboard()->setText(QString(129, u'x'));
    w.form.TimerTimer();
    EXPECT_EQ(w.Pane(), QString(129, u'x'));
    EXPECT_FALSE(w.form.WatchActive());  // pasting stops the watch
    EXPECT_EQ(w.Messages(), QStringList{kUnusable});

    // The timer itself ticks every 500 ms.
    w.Trigger("RazBtn");
    Clipboard()->setText(QString::fromUtf8(ReadFixture(Example("tableur-point-virgule.csv"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Pane().isEmpty(); }, 5000));
    EXPECT_EQ(w.Panel(1), u"10 données");
}

TEST(MainFormTest, BrowserFailureLeavesTheWatchStopped)
{
    Window w;
    w.dialogs.urlOpens = false;
    w.Trigger("BdlBtn");
    EXPECT_FALSE(w.form.WatchActive());
    EXPECT_EQ(w.dialogs.messages, QStringList{"Impossible d'accéder au Bureau des Longitudes\nOuvrir cette adresse dans "
                                              "un navigateur : https://ssp.imcce.fr/forms/ephemeris"});
}

TEST(MainFormTest, ClipboardIsEmptiedOnceWhenTheWindowFirstTakesTheFocus)
{
    Window w;
    Clipboard()->setText(QStringLiteral("copié avant le départ"));
    w.form.show();
    w.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
    EXPECT_TRUE(Clipboard()->text().isEmpty());

    // Copied in another program, then back to this one: still there.
    Clipboard()->setText(QStringLiteral("copié ailleurs"));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
    EXPECT_EQ(Clipboard()->text(), u"copié ailleurs");
}

// "RàZ" empties the pane and lets the pasted text go, but the table stays,
// to be sent as it was read.
TEST(MainFormTest, RazEmptiesThePaneAndLeavesMesuraneEnabled)
{
    Window w;
    QString page = QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt")));
    w.Paste(page);
    const QString document = BuildTransferDocument(w.form.Acq(), AngleUnit::Degrees, w.rs);
    EXPECT_FALSE(page.isDetached());  // the pane's text, and the values read from it
    w.Trigger("RazBtn");
    EXPECT_TRUE(w.Pane().isEmpty());
    EXPECT_TRUE(Clipboard()->text().isEmpty());
    EXPECT_TRUE(w.form.WatchActive());
    EXPECT_TRUE(w.Enabled("RegSaveBtn"));
    EXPECT_TRUE(w.Enabled("RazBtn"));
    EXPECT_EQ(w.Panel(1), u"12 données");
    EXPECT_TRUE(page.isDetached());
    EXPECT_EQ(BuildTransferDocument(w.form.Acq(), AngleUnit::Degrees, w.rs), document);
}

TEST(MainFormTest, QuitterAsksForATableNotYetSent)
{
    {
        Window w;
        w.form.show();
        w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
        w.Trigger("ToolButton1");
        EXPECT_EQ(w.dialogs.confirmations, 1);
        EXPECT_EQ(w.dialogs.confirmInformative, QStringLiteral("Le tableau lu n'a pas été envoyé à Mesurane. « Oui » "
                                                               "l'envoie avant de quitter ; « Non » quitte sans "
                                                               "l'envoyer."));
        EXPECT_FALSE(w.form.isVisible());
        EXPECT_FALSE(w.form.Acq().DonneesSauvees);  // "Non"
    }
    {
        Window w;
        w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
        w.dialogs.confirmAnswer = true;  // "Oui" sends the data
        w.Trigger("ToolButton1");
        EXPECT_EQ(w.dialogs.confirmations, 1);
        EXPECT_TRUE(w.form.Acq().DonneesSauvees);
        EXPECT_TRUE(Clipboard()->text().startsWith(u"Données de l'institut"));
    }
    {
        Window w;
        w.form.show();
        w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
        w.Trigger("RegSaveBtn");
        w.Trigger("ToolButton1");  // the table was sent: no question
        EXPECT_EQ(w.dialogs.confirmations, 0);
    }
    {
        Window w;
        w.form.show();
        w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
        w.Trigger("RegSaveBtn");
        w.Paste(QString::fromUtf8(ReadFixture(Example("tableur-point-virgule.csv"))));  // a new table, after a transfer
        w.Trigger("ToolButton1");
        EXPECT_EQ(w.dialogs.confirmations, 1);
        EXPECT_FALSE(w.form.isVisible());
    }
    {
        Window w;  // nothing to save: no question
        w.Trigger("ToolButton1");
        EXPECT_EQ(w.dialogs.confirmations, 0);
    }
}

TEST(MainFormTest, FailedAnalysisRefreshesTheButtonsAndShowsItsMessage)
{
    Window w;
    w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
    ASSERT_TRUE(w.Enabled("RegSaveBtn"));
    w.Paste(QStringLiteral("Date;RA(deg)\n2024-12-25T25:00:00;1\n2024-12-26T00:00:00;2\n2024-12-27T00:00:00;3\n"));
    EXPECT_FALSE(w.Enabled("RegSaveBtn"));
    EXPECT_TRUE(w.Enabled("RazBtn"));
    EXPECT_EQ(w.dialogs.messages, QStringList{"'25:00:00' n'est pas une heure correcte\n"
                                              "ligne 2, colonne 1 (t) : heure attendue sous la forme "
                                              "2024-12-25T06:00:00"});
    EXPECT_TRUE(w.Panel(1).isEmpty());  // no counts of the table before, which would read as this one's
    EXPECT_EQ(w.form.Preview().Rows().rowCount(), 0);
    auto* reason = w.form.findChild<QLabel*>(QStringLiteral("PreviewReason"));
    EXPECT_TRUE(reason->text().contains(u"'25:00:00' n'est pas une heure correcte"));

    // An unusable text: its message, and the reason in the preview.
    w.dialogs.messages.clear();
    w.Paste(QStringLiteral("pas un tableau"));
    EXPECT_EQ(w.Messages(), QStringList{kUnusable});
    EXPECT_TRUE(reason->text().contains(kUnusable));

    // An IMCCE text file without its "$$" line: both texts, in one box.
    w.dialogs.messages.clear();
    w.Paste(QStringLiteral("IMCCE Institut\nCorps : Jupiter\nColonnes :\n1: Date (UTC)\n2: Long (deg)\n"));
    ASSERT_EQ(w.dialogs.messages.size(), 1);
    EXPECT_TRUE(w.dialogs.messages[0].startsWith(u"Impossible de décoder\nformes essayées : "));
    EXPECT_TRUE(w.dialogs.messages[0].endsWith(u"\n\nImpossible de récupérer les données"));

    // A table refused with warnings: why first, then what the reading met,
    // never "the data were read".
    w.dialogs.messages.clear();
    w.Paste(QStringLiteral("Date;DEC;Mv\n") +
            QStringLiteral("2024-12-25T00:00:00;+24° 31' 12\";1\n").repeated(3));
    ASSERT_EQ(w.dialogs.messages.size(), 1);
    EXPECT_TRUE(w.dialogs.messages[0].startsWith(u"Impossible de récupérer les données\nligne 1 : 3 titres"));
    EXPECT_TRUE(w.dialogs.messages[0].contains(u"\n\nRemarqué pendant la lecture :\n– ligne 2 : 5 champs"));
    EXPECT_FALSE(w.dialogs.messages[0].contains(u"Les données ont été lues"));
}

TEST(MainFormTest, WarningsShowInOneBoxTheStatusBarAndThePreview)
{
    Window w;
    w.Paste(QStringLiteral("Date;DEC;Mv\n2024-12-25T00:00:00;+24° 31' 12\";1\n2024-12-26T00:00:00;24.5;1\n"
                           "2024-12-27T00:00:00;24.5;1\n"));
    EXPECT_TRUE(w.form.Acq().AcqFaite);
    const QString warning = QStringLiteral(
        "ligne 2 : 5 champs pour 3 colonnes : une valeur contient sans doute un blanc, qui décale les colonnes "
        "suivantes");
    EXPECT_EQ(w.dialogs.messages, QStringList{"Les données ont été lues, mais :\n– " + warning});
    EXPECT_EQ(w.Panel(2), u"⚠ 1");
    EXPECT_EQ(w.form.findChild<QLabel*>(QStringLiteral("StatusPanel2"))->toolTip(), warning);
    EXPECT_TRUE(w.form.findChild<QLabel*>(QStringLiteral("PreviewReason"))->text().contains(warning));

    // Information alone opens no box.
    w.dialogs.messages.clear();
    w.Paste(QStringLiteral("Date;Magnitude;Mv\n") + QStringLiteral("2024-12-25T00:00:00;5;1\n").repeated(3));
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    EXPECT_TRUE(w.Panel(2).isEmpty());
}

TEST(MainFormTest, RadianButtonChangesThePreviewAndTheDocument)
{
    Window w;
    w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
    EXPECT_EQ(w.Cell(0, 2), u"24,520000000000");
    w.Trigger("RadianBtn");
    EXPECT_EQ(w.Action("RadianBtn")->text(), u"Radian");
    EXPECT_EQ(w.Cell(0, 2), u"0,427954732589");
    EXPECT_EQ(w.form.Preview().Rows().headerData(2, Qt::Horizontal).toString(), u"δ\nrad");
    w.Trigger("RegSaveBtn");
    const QStringList lines = Clipboard()->text().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[3], u"jour\trad\trad\tua\tmag\t°\t°\t");
    EXPECT_TRUE(lines[6].startsWith(u"0\t2,095292899760\t0,427954732589\t"));
    w.Trigger("RadianBtn");
    EXPECT_EQ(w.Action("RadianBtn")->text(), u"Degré");
    EXPECT_EQ(w.Cell(0, 2), u"24,520000000000");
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

TEST(MainFormTest, MesuranePutsTheConvertersDocumentOnTheClipboard)
{
    Window w;
    w.form.OpenFile(Example("imcce-page-mars.txt"));
    w.Trigger("RegSaveBtn");
    EXPECT_TRUE(w.form.Acq().DonneesSauvees);
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    EXPECT_EQ(w.mesurane.lines.filter(QStringLiteral("EXECUTE")), QStringList{"EXECUTE CLIP|LOAD"});
    // The converter's output for the same file, byte for byte.
    EXPECT_EQ(Clipboard()->text(), QString::fromUtf8(ReadFixture(Golden("imcce-page-mars.fr_FR.txt"))));
}

TEST(MainFormTest, TheWatchNeverTakesBackOurDocument)
{
    // "IMCCE" (which starts the watch), a file, "RàZ" (which starts it
    // again), "Mesurane", "Mesurane".
    Window w;
    w.Trigger("BdlBtn");
    ASSERT_TRUE(w.form.WatchActive());
    w.form.OpenFile(Example("imcce-page-mars.txt"));
    EXPECT_FALSE(w.form.WatchActive());  // opening a file stops the watch
    w.Trigger("RazBtn");
    ASSERT_TRUE(w.form.WatchActive());
    w.Trigger("RegSaveBtn");
    EXPECT_FALSE(w.form.WatchActive());  // so does a transfer
    // Our document on the clipboard is no table to read, even for a tick.
    ASSERT_GT(Clipboard()->text().size(), 128);
    w.form.TimerTimer();
    EXPECT_TRUE(w.form.Acq().AcqFaite);
    EXPECT_TRUE(w.Enabled("RegSaveBtn"));
    w.Trigger("RegSaveBtn");
    EXPECT_EQ(w.mesurane.lines.filter(QStringLiteral("EXECUTE")),
              QStringList({"EXECUTE CLIP|LOAD", "EXECUTE CLIP|LOAD"}));
    EXPECT_TRUE(w.dialogs.messages.isEmpty()) << w.dialogs.messages.join(u'|').toStdString();
    EXPECT_EQ(Clipboard()->text(), QString::fromUtf8(ReadFixture(Golden("imcce-page-mars.fr_FR.txt"))));
}

TEST(MainFormTest, TheStatusBarSaysThatASendIsWaiting)
{
    Window w;
    QString during;
    w.mesurane.server.onLine = [&](const QByteArray& line) {
        if (line.startsWith("EXECUTE")) during = w.form.statusBar()->currentMessage();
    };
    w.form.OpenFile(Example("imcce-page-mars.txt"));
    w.Trigger("RegSaveBtn");
    EXPECT_EQ(during, QStringLiteral("Envoi à Mesurane… (au plus 20 s ; Échap pour annuler)"));
    EXPECT_TRUE(w.form.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(w.Panel(1), u"12 données");
}

TEST(MainFormTest, EchapEndsAWaitingSendAndNothingElseActsMeanwhile)
{
    Window w;
    w.mesurane.server.silent = true;  // a Mesurane that never answers
    w.form.OpenFile(Example("imcce-page-mars.txt"));
    const QString pane = w.Pane();
    Clipboard()->setText(QStringLiteral("x").repeated(200));
    QTimer::singleShot(200, [&] {
        // A click on "Coller" during the wait goes nowhere; Échap ends it.
        QTest::mouseClick(w.form.findChild<QToolButton*>(QStringLiteral("PasteBtn")), Qt::LeftButton);
        QTest::keyClick(&w.form, Qt::Key_Escape);
    });
    QElapsedTimer clock;
    clock.start();
    w.Trigger("RegSaveBtn");
    EXPECT_LT(clock.elapsed(), 900);  // one answer alone would have taken 1000 ms
    EXPECT_EQ(w.dialogs.messages,
              QStringList{QStringLiteral("Envoi annulé\nL'envoi a été interrompu (Échap) ; le document reste dans le "
                                         "presse-papiers, à coller dans Mesurane.")});
    EXPECT_EQ(w.Pane(), pane);
    EXPECT_FALSE(w.form.Acq().DonneesSauvees);
    EXPECT_TRUE(w.Enabled("RegSaveBtn"));
}

TEST(MainFormTest, AServiceThatCannotStartIsSaidInTheStatusBarAndTheAboutBox)
{
    const RegionalSettings rs = French();
    RecordingDialogs dialogs;
    eph::test::TempLink link;
    LinkPlace place = link.Place();
    place.channelFolder.clear();
    place.channelError = QStringLiteral("Le dossier /tmp/dde-0 appartient à un autre utilisateur.");
    TMainForm form(rs, dialogs, WebPages{kImcceForm, QUrl()}, place);
    const QString note = QStringLiteral("Service du programme arrêté (les autres programmes ne peuvent pas rappeler "
                                        "cette fenêtre) : Le dossier /tmp/dde-0 appartient à un autre utilisateur.");
    EXPECT_EQ(form.statusBar()->currentMessage(), note);
    auto* label = form.findChild<TAboutBox*>()->findChild<QLabel*>(QStringLiteral("ServiceNote"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), note);
    EXPECT_TRUE(dialogs.messages.isEmpty());  // no box for it
    // A service that runs says nothing.
    Window w;
    EXPECT_TRUE(w.form.statusBar()->currentMessage().isEmpty());
}

TEST(MainFormTest, OpensAChosenOrDroppedFileAndKeepsThePaneOnAnUnreadableOne)
{
    Window w;
    w.dialogs.fileToOpen = Example("tableau-tabulations.txt");
    w.Trigger("ToolButton2");
    EXPECT_TRUE(w.Pane().startsWith(u"Date\tRA\tDEC"));
    EXPECT_EQ(w.Panel(1), u"10 données");

    w.dialogs.fileToOpen.clear();  // cancelled: nothing happens
    w.Trigger("ToolButton2");
    EXPECT_TRUE(w.Pane().startsWith(u"Date\tRA\tDEC"));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Example("imcce-fichier-jupiter.txt"))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.form, &drop);
    EXPECT_TRUE(w.Pane().contains(u"Jupiter"));
    EXPECT_EQ(w.Panel(0), u"24 lignes");

    const QString before = w.Pane();
    w.form.OpenFile(QStringLiteral("/nonexistent/mars.txt"));
    EXPECT_EQ(w.Pane(), before);
    EXPECT_EQ(w.dialogs.messages, QStringList{"Fichier introuvable : /nonexistent/mars.txt"});
    EXPECT_EQ(w.Panel(0), u"24 lignes");
}

TEST(MainFormTest, TitleShowsTheHintWhileThePointerRestsOnImcce)
{
    Window w;
    auto* imcce = w.form.findChild<QToolButton*>(QStringLiteral("BdlBtn"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(imcce, &enter);
    EXPECT_EQ(w.form.windowTitle(), u"Institut de Mécanique Céleste et de Calcul des Ephémérides");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(imcce, &leave);
    EXPECT_EQ(w.form.windowTitle(), u"Lecture d'un fichier d'éphémérides");
}

// WCAG's contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(MainFormTest, TitleHelpLinesTabStopsAndTheOpenDialogsFilter)
{
    Window w;
    // The title says what is loaded; the hint still comes and goes.
    w.form.OpenFile(Example("imcce-page-mars.txt"));
    EXPECT_EQ(w.form.windowTitle(), u"Lecture d'un fichier d'éphémérides — imcce-page-mars.txt");
    w.Paste(QString::fromUtf8(ReadFixture(Example("tableur-point-virgule.csv"))));
    EXPECT_EQ(w.form.windowTitle(), u"Lecture d'un fichier d'éphémérides — presse-papiers");
    auto* imcce = w.form.findChild<QToolButton*>(QStringLiteral("BdlBtn"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(imcce, &leave);
    EXPECT_EQ(w.form.windowTitle(), u"Lecture d'un fichier d'éphémérides — presse-papiers");

    // The help lines, greyed but readable.
    auto* aide = w.form.findChild<QPlainTextEdit*>(QStringLiteral("MemoAide"));
    const QPalette palette = aide->palette();
    EXPECT_GE(Contrast(palette.color(QPalette::Disabled, QPalette::Text),
                       palette.color(QPalette::Disabled, QPalette::Base)),
              4.5);

    // A date-time with milliseconds stays under its heading.
    auto* memo = w.form.findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
    EXPECT_GT(memo->tabStopDistance(), memo->fontMetrics().horizontalAdvance(QStringLiteral("2024-12-25T00:00:00.000")));

    // "Ouvrir..." offers the services' files with the text files.
    EXPECT_TRUE(OpenFileFilters().section(QStringLiteral(";;"), 0, 0).contains(QStringLiteral("*.xml")));
}

TEST(MainFormTest, QtBoxesSpeakFrenchAndTheFontIsCalibriOrCarlito)
{
    SetUpApplication(*qApp);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), u"&Oui");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), u"&Non");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), u"&Ouvrir");
    const QString family = QFontInfo(QApplication::font()).family();
    EXPECT_TRUE(family == u"Calibri" || family == u"Carlito") << family.toStdString();
}

TEST(MainFormTest, AboutBoxShowsModallyWithoutAnUpdatePage)
{
    Window w;
    w.Trigger("ToolButton3");
    EXPECT_EQ(w.dialogs.dialogsShown, QStringList{"AboutBox"});
    auto* about = w.form.findChild<TAboutBox*>(QStringLiteral("AboutBox"));
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(about->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->isVisibleTo(about));
}

}  // namespace
