#pragma once
// The "Données" tab: what the document will carry, seen before it is sent.
// Two models read the acquisition state in place (nothing is copied): the
// channels, sent or ignored, and the rows as the document writes them; and
// the graph that the document suggests, drawn with Qt Charts.

#include "model/acquisition.h"
#include "model/regional_settings.h"
#include "transfer/document.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <vector>

class QChartView;
class QLabel;
class QTableView;

namespace eph {

// One line per channel of the header: name, unit, meaning, angle, sent.
class ChannelsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ChannelsModel(const Acquisition& acq, QObject* parent = nullptr);
    void Refresh(AngleUnit unit);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Acquisition& m_acq;
    AngleUnit m_unit = AngleUnit::Degrees;
    int m_channels = 0;
};

// The rows as the document carries them: the sent channels, then the date.
class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RowsModel(const Acquisition& acq, const RegionalSettings& rs, QObject* parent = nullptr);
    void Refresh(AngleUnit unit);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Acquisition& m_acq;
    const RegionalSettings& m_rs;
    AngleUnit m_unit = AngleUnit::Degrees;
    std::vector<int> m_sent;
    int m_rows = 0;
};

// The points of a line drawn from `points`, the ones that would show
// nothing of their own left out: a point is kept when it lies further than
// `dx` across or `dy` up from the last one kept, and the last point always
// is. The line drawn through them strays from the whole line by at most
// (dx, dy) anywhere: drawing 10 001 points costs Qt Charts far more than
// the table they come from, and a graph a few hundred pixels wide cannot
// show what lies within a pixel.
QList<QPointF> PointsToDraw(const QList<QPointF>& points, double dx, double dy);

class PreviewPane : public QWidget {
    Q_OBJECT
public:
    PreviewPane(const Acquisition& acq, const RegionalSettings& rs, QWidget* parent = nullptr);
    // After a usable analysis, or when the angle unit changes; `notes` are
    // the analysis's warnings and information, shown above the table.
    void ShowTable(AngleUnit unit, const QStringList& notes);
    // After a failed analysis: the reason, in French, instead of the table.
    void ShowFailure(const QString& reason, const QStringList& notes);
    const QStringList& Notes() const { return m_notes; }

    const RowsModel& Rows() const { return m_rows; }
    const ChannelsModel& Channels() const { return m_channels; }
    // The caption of the graph drawn (empty when none is).
    QString GraphTitle() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DrawGraph();
    // The columns' widths and the graph, when a table came since they
    // were last made.
    void ShowWidthsAndGraph();

    const Acquisition& m_acq;
    const RegionalSettings& m_rs;
    ChannelsModel m_channels;
    RowsModel m_rows;
    QLabel* m_reason;
    QTableView* m_channelsView;
    QTableView* m_rowsView;
    QChartView* m_chartView;
    // The graph is drawn, and the columns fitted to the rows, when the tab
    // is shown, not at every analysis.
    bool m_graphStale = false;
    bool m_widthsStale = false;
    // The unit the table is shown in, and the graph drawn in.
    AngleUnit m_unit = AngleUnit::Degrees;
    QStringList m_notes;
};

}  // namespace eph
