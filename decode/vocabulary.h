#pragma once

#include "model/acquisition.h"

namespace eph {

// Names channels 0..NbreVoies-1 from their raw headings and units: rewrites
// the unit, decides whether the channel is sent, gives it a short variable
// name and a French meaning, marks angles, and records the graph axes.
void IdentifyColumns(Acquisition& acq);

}  // namespace eph
