#pragma once

#include "model/acquisition.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace eph {

// How the values of a column are read, as the vocabulary knows its
// headings and names.
enum class ValueForm {
    Number,   // as written
    Date,     // date and time, or Julian days: the time since the first row
    Time,     // hours:minutes:seconds, as a fraction of a day
    Degrees,  // sexagesimal or decimal degrees
    Hours,    // right ascension: hours, minutes, seconds (some services write degrees)
};

// The services' own headings: Miriade's text output, the first word of a
// VOTable field's UCD, a VOTable distance's name, JPL Horizons.
enum class ServiceVocabulary { MiriadeText, VoTableUcd, VoTableDistance, Horizons };
// The vocabulary's heading ("RA", "Dobs"...) that a service's heading
// stands for, letter case aside; empty when the vocabulary has none.
QString VocabularyHeading(ServiceVocabulary service, QStringView heading);
// The unit the service always writes that heading in ("mag" for Horizons'
// APmag), when its file does not say; empty otherwise.
QString ServiceUnit(ServiceVocabulary service, QStringView heading);

// The form of a column by its heading ("RA", "DEC", "UTC") or by the name
// the vocabulary gives it ("α", "δ", "t"), letter case aside as the
// vocabulary's tests are; Number for a column it does not know.
ValueForm FormOf(const QString& headingOrName);

// Names channels 0..NbreVoies-1 from their raw headings and units: rewrites
// the unit, decides whether the channel is sent, gives it a short variable
// name and a French meaning, marks angles, and records the graph axes:
// the polar graph, unless the table is cartesian (x and y, but neither
// right ascension nor longitude).
// Returns the headings that no rule knows (those the vocabulary leaves out
// on purpose, such as "TT" or "ΔT", are not among them).
QStringList IdentifyColumns(Acquisition& acq);

// Gives every sent channel a name of its own once the rows are read: two
// headings the vocabulary names alike ("Magnitude" and "Mv", both Vmag)
// would be one variable twice in Mesurane. The later ones get "_2", "_3"...
// `labels` name the columns as the user's text does ("colonne 5 (Mv)").
// Returns one sentence for each channel renamed.
QStringList NameEachChannelOnce(Acquisition& acq, const QStringList& labels);

}  // namespace eph
