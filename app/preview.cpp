/*
 * Shows an acquisition before it is sent, as two tables and a graph that read the same state in
 * place. ShowTable and ShowFailure refresh both models and mark the graph stale; the slow work,
 * fitting columns and drawing, is done at once if the pane is visible and otherwise when showEvent
 * comes. Each model keeps its own row count and angle unit from its last Refresh, so a change in
 * the acquisition must be followed by one of those two calls before the views read it again. Cells
 * and graph points are computed with the same unit and regional settings.
 */
#include "app/preview.h"

#include "model/conversion_error.h"
#include "model/parsers.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPolarChart>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>
#include <string>

namespace eph {

// --- Channels ------------------------------------------------------------

namespace {
// kChannelColumns stays last, so that it equals the number of columns, 5. A column added before it
// also needs its title in headerData's kTitles, which is indexed up to this count, and its case in
// data.
enum ChannelColumn { kName, kUnit, kMeaning, kAngle, kSent, kChannelColumns };
}

// Only a reference is kept: the acquisition must outlive the model. Until the first Refresh the
// model has no rows, whatever the acquisition holds.
ChannelsModel::ChannelsModel(const Acquisition& acq, QObject* parent) : QAbstractTableModel(parent), m_acq(acq) {}

void ChannelsModel::Refresh(AngleUnit unit)
{
    // The unit and the count change between the two reset calls, so that the views drop what they
    // knew of the old table and ask for everything again.
    beginResetModel();
    m_unit = unit;
    m_channels = static_cast<int>(m_acq.Channels().size());
    endResetModel();
}

// A valid parent is a cell, and the cells of a flat table have no children.
int ChannelsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_channels; }
int ChannelsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kChannelColumns; }

QVariant ChannelsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels) return {};
    const Tvoie& v = m_acq.Voie(index.row());
    // An ignored channel is gray on its whole line, since the column is not looked at here.
    if (role == Qt::ForegroundRole && !v.Utile) return QColor(Qt::gray);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case kName:
        return v.Nom;
    case kUnit:
        // SentUnit follows the chosen angle unit; an ignored channel keeps the unit it was read
        // with.
        return v.Utile ? SentUnit(v, m_unit) : v.Unite;
    case kMeaning:
        return v.Signif;
    case kAngle:
        return v.Angulaire ? QStringLiteral("angle") : QString();
    case kSent:
        return v.Utile ? QStringLiteral("envoyée") : QStringLiteral("ignorée");
    default:
        return {};
    }
}

QVariant ChannelsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    static const char16_t* const kTitles[] = {u"Nom", u"Unité", u"Signification", u"Angle", u"Envoi"};
    return section >= 0 && section < kChannelColumns ? QString::fromUtf16(kTitles[section]) : QVariant();
}

// --- Rows ----------------------------------------------------------------

RowsModel::RowsModel(const Acquisition& acq, const RegionalSettings& rs, QObject* parent)
    : QAbstractTableModel(parent), m_acq(acq), m_rs(rs)
{
}

void RowsModel::Refresh(AngleUnit unit)
{
    beginResetModel();
    m_unit = unit;
    // Maps a column to a channel index. If channels 0, 2 and 3 are sent, column 1 shows channel 2,
    // and column 3, one past the end, is the date. The list must be rebuilt whenever the channels
    // change, since data and headerData index the acquisition through it.
    m_sent = m_acq.AcqFaite ? SentChannels(m_acq) : std::vector<int>();
    m_rows = m_acq.AcqFaite ? m_acq.NbreData : 0;
    endResetModel();
}

int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int RowsModel::columnCount(const QModelIndex& parent) const
{
    // The extra column is the date. Without rows the columns go too, so an empty table shows no
    // headers.
    return parent.isValid() || m_rows == 0 ? 0 : static_cast<int>(m_sent.size()) + 1;
}

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows) return {};
    const auto column = static_cast<size_t>(index.column());
    // The date is shown as its stored text, without passing through SentValue: it has no error
    // colour and no tooltip.
    if (column == m_sent.size())
        return role == Qt::DisplayRole ? QVariant(m_acq.VoieDateTexte.Valeur[index.row()].toString()) : QVariant();
    if (column > m_sent.size()) return {};
    const Tvoie& v = m_acq.Voie(m_sent[column]);
    // A view asks for many roles per cell; those of no use here leave before the conversion is
    // paid for.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::ForegroundRole) return {};
    // The conversion is run for the colour and tooltip roles as well, just to learn whether it
    // throws. A value that converts gets the default colour and no tooltip.
    try {
        const QString value = SentValue(v, index.row(), m_unit, m_rs);
        return role == Qt::DisplayRole ? QVariant(value) : QVariant();
    } catch (const ConversionError& e) {
        // The document cannot carry this value: say so where it stands.
        if (role == Qt::ForegroundRole) return QColor(Qt::red);
        // The cell shows the value as it was read, in red, and the tooltip says why it cannot be
        // converted.
        return role == Qt::ToolTipRole ? e.Message() : v.Valeur[index.row()].toString();
    }
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const auto column = static_cast<size_t>(section);
    if (column > m_sent.size()) return {};
    const Tvoie& v = column == m_sent.size() ? m_acq.VoieDateTexte : m_acq.Voie(m_sent[column]);
    if (role == Qt::ToolTipRole) return v.Signif;
    if (role != Qt::DisplayRole) return {};
    const QString unit = column == m_sent.size() ? QString() : SentUnit(v, m_unit);
    // The unit goes on a second line of the header, which keeps narrow columns narrow.
    return unit.isEmpty() ? v.Nom : v.Nom + u'\n' + unit;
}

// --- The pane ------------------------------------------------------------

PreviewPane::PreviewPane(const Acquisition& acq, const RegionalSettings& rs, QWidget* parent)
    : QWidget(parent),
      m_acq(acq),
      m_rs(rs),
      m_channels(acq, this),
      m_rows(acq, rs, this),
      m_reason(new QLabel(this)),
      m_channelsView(new QTableView(this)),
      m_rowsView(new QTableView(this)),
      m_chartView(new QChartView(this))
{
    m_reason->setObjectName(QStringLiteral("PreviewReason"));
    m_reason->setWordWrap(true);
    m_reason->setText(QStringLiteral("Aucune donnée : coller une page de résultats ou ouvrir un fichier."));
    m_channelsView->setObjectName(QStringLiteral("PreviewChannels"));
    m_channelsView->setAccessibleName(QStringLiteral("Colonnes reconnues"));
    m_channelsView->setModel(&m_channels);
    m_channelsView->horizontalHeader()->setStretchLastSection(true);
    m_channelsView->verticalHeader()->setDefaultSectionSize(20);
    m_rowsView->setObjectName(QStringLiteral("PreviewRows"));
    m_rowsView->setAccessibleName(QStringLiteral("Lignes de données, telles que Mesurane les recevra"));
    m_rowsView->setModel(&m_rows);
    m_rowsView->verticalHeader()->setDefaultSectionSize(20);
    m_chartView->setObjectName(QStringLiteral("PreviewChart"));
    m_chartView->setAccessibleName(QStringLiteral("Graphe proposé à Mesurane"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumWidth(220);

    // Fitting a column looks at no more than about this many rows, so its cost does not grow with
    // the table; a wider value further down may be cut.
    m_rowsView->horizontalHeader()->setResizeContentsPrecision(100);
    m_channelsView->horizontalHeader()->setResizeContentsPrecision(25);

    // The rows take most of the room; the channels above them, the graph
    // beside them.
    auto* tables = new QSplitter(Qt::Vertical);
    tables->addWidget(m_channelsView);
    tables->addWidget(m_rowsView);
    tables->setSizes({110, 240});
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(tables);
    split->addWidget(m_chartView);
    split->setSizes({460, 300});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_reason);
    // The stretch of 1 gives the spare height to the tables and the graph; the message above takes
    // only what its text needs.
    layout->addWidget(split, 1);
    m_reason->show();
}

void PreviewPane::ShowTable(AngleUnit unit, const QStringList& notes)
{
    m_notes = notes;
    // Stored before any drawing, because DrawGraph takes the unit from this member.
    m_unit = unit;
    m_channels.Refresh(unit);
    m_rows.Refresh(unit);
    m_reason->setText(notes.join(u'\n'));
    m_reason->setVisible(!notes.isEmpty());
    // Set before visibility is tested: a hidden pane keeps the marks and catches up in showEvent.
    m_widthsStale = m_graphStale = true;
    if (isVisible()) ShowWidthsAndGraph();
}

void PreviewPane::ShowFailure(const QString& reason, const QStringList& notes)
{
    m_notes = notes;
    m_unit = AngleUnit::Degrees;
    m_channels.Refresh(AngleUnit::Degrees);
    // With AcqFaite false this leaves no rows, while the channels model still lists the channels
    // the acquisition holds.
    m_rows.Refresh(AngleUnit::Degrees);
    m_reason->setText(QStringLiteral("Les données ne peuvent pas être envoyées : ") + reason +
                      (notes.isEmpty() ? QString() : u'\n' + notes.join(u'\n')));
    m_reason->setVisible(true);
    // The graph of the previous table must go too: DrawGraph puts an empty chart in its place when
    // AcqFaite is false.
    m_graphStale = true;
    if (isVisible()) ShowWidthsAndGraph();
}

QString PreviewPane::GraphTitle() const { return m_chartView->chart() ? m_chartView->chart()->title() : QString(); }

void PreviewPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowWidthsAndGraph();
}

void PreviewPane::ShowWidthsAndGraph()
{
    // Qt measures a hundred rows of each column with its delegate: a cost
    // as large as the analysis, left until the tab shows.
    if (m_widthsStale) {
        m_widthsStale = false;
        m_channelsView->resizeColumnsToContents();
        m_rowsView->resizeColumnsToContents();
    }
    if (m_graphStale) DrawGraph();
}

namespace {

// The points of two channels as they are sent (angles in radians in
// radian mode), where both values read as numbers.
QList<QPointF> Points(const Acquisition& acq, int horizontal, int vertical, AngleUnit unit, const RegionalSettings& rs)
{
    QList<QPointF> points;
    points.reserve(acq.NbreData);
    const Tvoie& h = acq.Voie(horizontal);
    const Tvoie& v = acq.Voie(vertical);
    // One text for every value read: 20 000 of them are read for a graph.
    std::u16string value;
    // Writes the value as text, then reads it back as a number, so the graph shows the rounding
    // and unit of the sent text. Both steps must use the same regional settings, or the decimal
    // separator could be misread. Clearing the shared string lets its storage be reused.
    auto read = [&](const Tvoie& channel, int r) {
        value.clear();
        AppendSentValue(value, channel, r, unit, rs);
        return static_cast<double>(
            StrToFloatLocal(QStringView(value.data(), static_cast<qsizetype>(value.size())), rs));
    };
    for (int r = 0; r < acq.NbreData; ++r) {
        try {
            const double x = read(h, r);
            const double y = read(v, r);
            // A row gives a point only when both values are good, so x and y stay paired. An
            // infinity or NaN would spoil the bounds DrawGraph computes.
            if (std::isfinite(x) && std::isfinite(y)) points.append(QPointF(x, y));
        } catch (const ConversionError&) {
            // a value that is not a number has no place on the graph
        }
    }
    return points;
}

// A channel's name, with the unit its values are sent in.
QString AxisTitle(const Tvoie& v, AngleUnit unit)
{
    const QString sentUnit = SentUnit(v, unit);
    return sentUnit.isEmpty() ? v.Nom : QStringLiteral("%1 (%2)").arg(v.Nom, sentUnit);
}

// Within this fraction of an axis' span a point adds nothing: under a
// pixel of a graph as wide as a large screen.
constexpr double kDrawnFraction = 1.0 / 2000;

void FitAxis(QValueAxis* axis, double low, double high)
{
    // A constant channel would give an axis with no span: 5 to 5 becomes 4 to 6. applyNiceNumbers
    // may then move the ends to round values.
    if (low == high) {
        low -= 1;
        high += 1;
    }
    axis->setRange(low, high);
    axis->applyNiceNumbers();
}

}  // namespace

// Distance is counted from the last point kept, not from the previous one, so a slow drift ends up
// being kept. With dx = dy = 1, y at 0 and x at 0, 0.4, 0.9, 1.5 and 1.8, the points kept are 0,
// 1.5 and 1.8.
QList<QPointF> PointsToDraw(const QList<QPointF>& points, double dx, double dy)
{
    // Spans too wide for a double (values near its limit) say nothing of
    // what a pixel holds: every point is kept then.
    if (points.size() < 3 || !std::isfinite(dx) || !std::isfinite(dy)) return points;
    QList<QPointF> kept;
    kept.reserve(points.size());
    QPointF last = points.first();
    kept.append(last);
    // Stops short of the last point, which is added after the loop in any case and would otherwise
    // come twice.
    for (qsizetype k = 1; k + 1 < points.size(); ++k) {
        const QPointF& p = points[k];
        if (std::abs(p.x() - last.x()) > dx || std::abs(p.y() - last.y()) > dy) {
            kept.append(p);
            last = p;
        }
    }
    kept.append(points.last());
    return kept;
}

void PreviewPane::DrawGraph()
{
    m_graphStale = false;
    const bool polar = m_acq.AngulaireGlb;
    const int horizontal = polar ? m_acq.iLongitude : m_acq.iX;
    const int vertical = polar ? m_acq.iDistance : m_acq.iY;
    // The chosen indexes are checked before Voie is called with them; one out of range leaves the
    // chart empty and untitled.
    auto within = [&](int i) { return i >= 0 && i < static_cast<int>(m_acq.Channels().size()); };
    // A new chart is made each time, since the polar and the plain graph are different classes.
    QChart* chart = polar ? new QPolarChart : new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 0.9);
    chart->setTitleFont(titleFont);
    if (m_acq.AcqFaite && within(horizontal) && within(vertical)) {
        const Tvoie& hChannel = m_acq.Voie(horizontal);
        const Tvoie& vChannel = m_acq.Voie(vertical);
        const QList<QPointF> points = Points(m_acq, horizontal, vertical, m_unit, m_rs);
        auto* series = new QLineSeries;
        // A line needs two points: a short table (one VOTable row) shows
        // its points too.
        series->setPointsVisible(points.size() <= 100);
        auto* hAxis = new QValueAxis;
        auto* vAxis = new QValueAxis;
        // Around the circle the angle is in degrees or radians, as sent.
        const bool radians = polar && m_unit == AngleUnit::Radians && hChannel.Angulaire;
        hAxis->setTitleText(polar ? hChannel.Nom + (radians ? QStringLiteral(" (rad)") : QStringLiteral(" (°)"))
                                  : AxisTitle(hChannel, m_unit));
        vAxis->setTitleText(AxisTitle(vChannel, m_unit));
        double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
        if (!points.isEmpty()) {
            // The bounds start from the first point: starting from 0 and 1 would stretch values of
            // 5 to 8 down to 0.
            x0 = x1 = points[0].x();
            y0 = y1 = points[0].y();
            for (const QPointF& p : points) {
                x0 = std::min(x0, p.x());
                x1 = std::max(x1, p.x());
                y0 = std::min(y0, p.y());
                y1 = std::max(y1, p.y());
            }
        }
        // Every point is drawn where its marker shows; a long line only
        // as finely as a screen can show it, the angle around the whole
        // circle and the radius from 0.
        if (points.size() <= 100)
            series->replace(points);
        else if (polar)
            series->replace(PointsToDraw(points, (radians ? 2 * M_PI : 360) * kDrawnFraction, y1 * kDrawnFraction));
        else
            series->replace(PointsToDraw(points, (x1 - x0) * kDrawnFraction, (y1 - y0) * kDrawnFraction));
        chart->addSeries(series);
        if (polar) {
            // the angle around the whole circle, the radius from 0
            hAxis->setRange(0, radians ? 2 * M_PI : 360);
            // Nine ticks, both ends included, cut the circle into eight parts: 0, 45, 90 and so on
            // to 360 degrees.
            hAxis->setTickCount(9);
            hAxis->setLabelFormat(radians ? QStringLiteral("%.2f") : QStringLiteral("%d"));
            FitAxis(vAxis, 0, y1);
            auto* polarChart = static_cast<QPolarChart*>(chart);
            polarChart->addAxis(hAxis, QPolarChart::PolarOrientationAngular);
            polarChart->addAxis(vAxis, QPolarChart::PolarOrientationRadial);
            chart->setTitle(QStringLiteral("Graphe polaire : %1, %2").arg(hChannel.Nom, vChannel.Nom));
        } else {
            FitAxis(hAxis, x0, x1);
            FitAxis(vAxis, y0, y1);
            chart->addAxis(hAxis, Qt::AlignBottom);
            chart->addAxis(vAxis, Qt::AlignLeft);
            chart->setTitle(QStringLiteral("Graphe orthonormé : %2 selon %1").arg(hChannel.Nom, vChannel.Nom));
        }
        // An axis can be attached only once the series and the axis both belong to the chart,
        // hence after addSeries and addAxis.
        series->attachAxis(hAxis);
        series->attachAxis(vAxis);
    }
    QChart* old = m_chartView->chart();
    m_chartView->setChart(chart);
    // setChart hands the previous chart back to the caller; it is deleted after being replaced,
    // and its series and axes go with it.
    delete old;
}

}  // namespace eph
