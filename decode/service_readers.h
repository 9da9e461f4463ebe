#pragma once
// The readers tried when none of the four layouts reads a text, in this
// order: Miriade's VOTable, Miriade's text, JPL Horizons' text, then the
// common slips of a copy mended for the four layouts. Private to the
// analysis driver.

#include "decode/analysis_run.h"
#include "decode/service_table.h"
#include "model/regional_settings.h"

#include <optional>

namespace eph {

ServiceRead ReadMiriadeVoTable(const PaneLines& pane);
ServiceRead ReadMiriadeText(const PaneLines& pane);
ServiceRead ReadHorizons(const PaneLines& pane);

// A copy of the text with its slips mended, for the four layouts again.
struct MendedText {
    QStringList lines;
    std::vector<int> numbers;  // 1-based line of the user's text, per line
    QStringList notes;         // what was mended, in French
    // When the slips cannot be mended (a column of dates in both orders):
    // why, in one line, and no lines to read.
    QString refusal;
};
// Nothing when no slip was found.
std::optional<MendedText> MendCopySlips(const PaneLines& pane, const RegionalSettings& rs);

}  // namespace eph
