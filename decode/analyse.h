#pragma once
// The analysis of an ephemeris text, from the lines of the text pane to the
// named, typed channels of the acquisition state:
//
//   lines ──► RepairAccents ──► layout chosen from line 0
//         ──► header reader (tab: names + units lines; ";" or ",": one
//             heading line with "(unit)"; copied IMCCE page; IMCCE text file)
//         ──► IdentifyColumns (names, units, meanings, graph axes)
//         ──► ReadDataRows (dates, times, angles converted)
//         ──► AcqFaite, counts " lignes" / " données", UpdateButtons,
//             "Impossible de récupérer les données" when unusable.
//
// Conversion and list errors leave AnalyseMemo as ConversionError, after the
// buttons have been refreshed (so a half-read table can never be sent).

#include "decode/data_rows.h"
#include "model/acquisition.h"
#include "model/conversions.h"

#include <QStringList>

namespace eph {

// The services of the main window that the analysis uses. The window
// implements them; so do the converter and the tests.
class AnalysisHost {
public:
    virtual ~AnalysisHost() = default;
    // Status bar panel 0 (lines) or 1 (rows).
    virtual void SetStatusText(int panel, const QString& text) = 0;
    virtual void UpdateButtons() = 0;
    virtual void ShowMessage(const QString& text) = 0;
};

// A host without a window that shows nothing, for the benchmarks and the
// fuzzer.
struct SilentHost : AnalysisHost {
    void SetStatusText(int, const QString&) override {}
    void UpdateButtons() override {}
    void ShowMessage(const QString&) override {}
};

enum class Layout { None, Tab, Semicolon, Comma, ImccePage, ImcceText };

struct AnalysisOutcome {
    Layout layout = Layout::None;
    // More data rows than the table holds: only the first ones were read.
    bool rowsTruncated = false;
};

// Message shown when a text holds more rows than the table.
QString TruncationMessage();

AnalysisOutcome AnalyseMemo(QStringList& lines, Acquisition& acq, AnalysisHost& host, const RegionalSettings& rs);

// One analysis in progress: what the header readers share with the driver.
struct Analysis {
    Acquisition& acq;
    AnalysisRun run;
    PaneLines pane;
    AnalysisHost& host;
    const RegionalSettings& rs;
};

void ReadNamesLine(Analysis& a, qsizetype k);
void ReadUnitsLine(Analysis& a, qsizetype k);
void ReadCsvHeader(Analysis& a);
bool IsImccePage(const PaneLines& pane);
bool ReadImccePageHeader(Analysis& a);
bool ReadImcceTextHeader(Analysis& a);

}  // namespace eph
