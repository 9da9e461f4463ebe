#pragma once
// The header readers, one per layout, private to the analysis driver. Each
// reads the heading lines of its layout into the channels' names and units,
// sets the run's separator and first data line, and says whether it found a
// header; the driver then names the columns through the vocabulary.

#include "decode/analyse.h"
#include "decode/analysis_run.h"
#include "model/acquisition.h"

namespace eph {

// One analysis in progress: what the readers share with the driver.
struct Analysis {
    Acquisition& acq;
    AnalysisRun run;
    PaneLines pane;
    AnalysisReport& report;
    // Why rows that were read cannot be sent, when they cannot.
    QString refusal = {};
};

using HeaderReader = bool (*)(Analysis& a);

bool ReadTabHeader(Analysis& a);
bool ReadSemicolonHeader(Analysis& a);
bool ReadCommaHeader(Analysis& a);
bool ReadImccePageHeader(Analysis& a);
bool ReadImcceTextHeader(Analysis& a);

// Any line holds "Formulaire" or "Logo IMCCE".
bool IsImccePage(const PaneLines& pane);

}  // namespace eph
