#pragma once

#include "model/acquisition.h"

#include <QStringList>

namespace eph {

// Names channels 0..NbreVoies-1 from their raw headings and units: rewrites
// the unit, decides whether the channel is sent, gives it a short variable
// name and a French meaning, marks angles, and records the graph axes:
// the polar graph, unless the table is cartesian (x and y, but neither
// right ascension nor longitude).
// Returns the headings that no rule knows (those the vocabulary leaves out
// on purpose, such as "TT" or "ΔT", are not among them).
QStringList IdentifyColumns(Acquisition& acq);

}  // namespace eph
