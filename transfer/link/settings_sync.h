#pragma once
// The user's settings written whole or not at all.

#include <QSettings>

namespace eph {

// Writes the settings' changes to their store. Qt writes a settings file
// through a buffer it flushes at the end without looking at the result: a
// disk that fills up leaves a cut file in place of the old one, and says
// nothing. So a settings file is read back once written; when it does not
// hold a line for every key, the file as it was is put back. False when the
// changes could not be kept (they last until the program closes).
bool SyncSettings(QSettings& settings);

}  // namespace eph
