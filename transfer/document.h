#pragma once
// The document that the analysis program Mesurane reads from the clipboard:
// title, comment, names, units and meanings of the sent channels, the rows,
// the dates as a text variable, and a suggested graph. Every line ends with
// CR LF, the last one included.
//
//   Données de l'institut ... (IMCCE)
//   <Commentaire>
//   t<TAB>α<TAB>δ<TAB>Date                     names, then the date variable
//   jour<TAB>°<TAB>°<TAB>                       units
//   durée ...<TAB>ascension droite<TAB>...      meanings
//   <Commentaire>
//   0<TAB>101,28...<TAB>-0,5...<TAB>            one line per row
//   &<NbreData+1>VARIAB_TEXTE
//   Date
//   25 déc. 2024                                one line per row
//   &2 NOMX ... &1 POLAIRE / 1 or 0             graph block, 10 lines

#include "model/acquisition.h"
#include "model/regional_settings.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace eph {

// The state of the "Degré"/"Radian" button.
enum class AngleUnit { Degrees, Radians };

// The channels the document carries, in order: those whose Utile is set.
std::vector<int> SentChannels(const Acquisition& acq);

// A sent channel's unit: "rad" for an angle in radian mode.
QString SentUnit(const Tvoie& v, AngleUnit unit);

// A value of an angle channel as it is sent: unchanged in degrees; read
// with either decimal mark and written in radians with 12 decimals.
QString FormatAngle(QStringView value, AngleUnit unit, const RegionalSettings& rs);

// Row `row` of a sent channel as the document carries it: an angle in
// radian mode is converted (and may raise the conversion error), any
// other value is sent as it stands.
QString SentValue(const Tvoie& v, int row, AngleUnit unit, const RegionalSettings& rs);
// The same value appended to `out`, for whoever reads many of them.
void AppendSentValue(std::u16string& out, const Tvoie& v, int row, AngleUnit unit, const RegionalSettings& rs);

// The whole document. A value of an angle channel that is not a number in
// radian mode raises the conversion error, and nothing is produced.
QString BuildTransferDocument(const Acquisition& acq, AngleUnit unit, const RegionalSettings& rs);

}  // namespace eph
