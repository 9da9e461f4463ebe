// Miriade's VOTable output (ephemcc with -mime=votable), the IVOA's XML
// table:
//
//   <VOTABLE version="1.3" ...><RESOURCE name="Ephemeris">
//     <PARAM name="Target name" value="Mars" .../>
//     <TABLE name="Ephemeris">
//       <FIELD name="epoch" ucd="time.epoch" datatype="char" .../>
//       <FIELD name="ra" ucd="pos.eq.ra;meta.main" unit="h:m:s" .../>
//       <DATA><TABLEDATA>
//         <TR><TD>2024-12-25T00:00:00.00</TD><TD>8 00 12.34</TD></TR>
//
// PARAMs describe the body and the frame, each FIELD has a name, a unit and
// a UCD (the IVOA's Unified Content Descriptor: time.epoch, pos.eq.ra,
// pos.cartesian.x...), and the rows are TR/TD in TABLEDATA. The columns are
// recognised by their UCDs, so a renamed field still reads. The three steps
// (recognise, columns, rows) run in one pass of the XML reader.

#include "decode/service_readers.h"
#include "decode/vocabulary.h"
#include "decode/votable_parts.h"

#include "model/fast_paths.h"
#include "model/scan.h"
#include "model/text_helpers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace eph {

namespace votable {

QString Refusal(const QString& what) { return QStringLiteral("VOTable de Miriade (IMCCE) reconnue, mais ") + what; }

// Older files write a unit in quotes (unit='"h:m:s"').
QString UnquotedUnit(QStringView unit)
{
    unit = Trim(unit);
    while (unit.size() >= 2 && (unit.front() == u'"' || unit.front() == u'\'') && unit.back() == unit.front())
        unit = Trim(unit.sliced(1, unit.size() - 2));
    return unit.toString();
}

namespace {
// Files the service wrote years ago double the quotes of some attributes
// (unit=""h:m:s""), which XML refuses: written once, on the same line.
void MendDoubledQuotes(QString& text)
{
    // '=' is rare in a table: the text is searched for it first.
    const char16_t* s = QStringView(text).utf16();
    const qsizetype n = text.size();
    qsizetype i = FindEither(s, 0, n, u'=', u'=');
    while (i + 2 < n && !(s[i + 1] == u'"' && s[i + 2] == u'"'))
        i = FindEither(s, i + 1, n, u'=', u'=');
    if (i + 2 >= n) return;
    static const QRegularExpression doubled(QStringLiteral("=\"\"([^\"\\s=<>][^\"=<>]*)\"\""));
    text.replace(doubled, QStringLiteral("=\"\\1\""));
}
}  // namespace

namespace {
// The vocabulary's heading for a field, or nothing. A UCD that also says
// rate, velocity or error is not the quantity itself: the velocities
// ("pos.cartesian.x;phys.veloc") and the body's radial velocity (RV,
// "phys.distance;arith.rate") are theirs, the other rates and the errors
// are not sent (BERV, the Earth's own radial velocity, has RV's UCD).
QString HeadingOf(const Field& f)
{
    const QStringList words = f.ucd.split(u';');
    const QString primary = words.value(0).trimmed();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString w = words[i].trimmed();
        if (w.startsWith(u"phys.veloc") && primary.startsWith(u"pos.cartesian.") && primary.size() == 15)
            return QStringLiteral("V") + primary.back().toUpper();
        if (w.startsWith(u"arith.rate") && primary == u"phys.distance" && f.name == u"RV") return QStringLiteral("RV");
        if (w.startsWith(u"arith.rate") || w.startsWith(u"phys.veloc") || w.startsWith(u"stat.error")) return {};
    }
    if (primary == u"phys.distance") return VocabularyHeading(ServiceVocabulary::VoTableDistance, f.name);
    // Local coordinates: the azimuth and the elevation (which the file may
    // name "H", the hour angle's name) are not converted, so they are sent
    // only in decimal degrees.
    if (primary == u"pos.az.azi" || primary == u"pos.az.alt")
        return f.unit != u"deg" ? QString() : primary == u"pos.az.azi" ? QStringLiteral("Az") : QStringLiteral("h");
    return VocabularyHeading(ServiceVocabulary::VoTableUcd, primary);
}
}  // namespace

namespace {
bool IsNumberType(const QString& datatype) { return datatype == u"double" || datatype == u"float"; }
}  // namespace

namespace {
// A sexagesimal unit: "deg arcmin arcsec", "h m s", "d:m:s"...
bool IsSexagesimalUnit(const QString& unit) { return unit.contains(u' ') || unit.contains(u':'); }
}  // namespace

namespace {
// 1. Recognise: the first line that is not blank opens an XML element, and
// one of the fifty lines from there names VOTABLE.
bool IsVoTable(const PaneLines& pane)
{
    qsizetype first = 0;
    while (first < pane.count && Trim(pane.at(first)).isEmpty())
        ++first;
    if (first >= pane.count || !Trim(pane.at(first)).startsWith(u'<')) return false;
    for (qsizetype k = first; k < std::min<qsizetype>(pane.count, first + 50); ++k)
        if (pane.at(k).contains(u"VOTABLE")) return true;
    return false;
}
}  // namespace

// 2. Columns: the date first, then every field the vocabulary knows, in the
// file's order (`carriedFields`: the field behind each); an angle in a
// sexagesimal unit or in degrees, nothing else. Empty, or why not.
QString CarryColumns(const QList<Field>& fields, int fieldsLine, ServiceTable& table, QList<qsizetype>& carriedFields,
                     QList<ServiceColumn>& carried)
{
    qsizetype date = -1;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (HeadingOf(fields[i]) == u"Date" && date < 0) date = i;
    if (date < 0) return QStringLiteral("aucun champ de date (UCD « time.epoch ») parmi les FIELD");
    table.dates = IsNumberType(fields[date].datatype) ? DateForm::JulianDay : DateForm::Calendar;
    carriedFields.append(date);
    carried.append({QStringLiteral("Date"), QString(), fields[date].name, static_cast<int>(date) + 1});
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i == date) continue;
        const Field& f = fields[i];
        const QString heading = HeadingOf(f);
        if (heading.isEmpty()) {
            table.leftOut << f.name;
            continue;
        }
        QString unit = f.unit;
        const ValueForm form = FormOf(heading);
        if (form == ValueForm::Degrees || form == ValueForm::Hours) {
            const bool hours = form == ValueForm::Hours;
            if (IsSexagesimalUnit(f.unit)) {
                unit = hours ? QStringLiteral("h:m:s") : QStringLiteral("d:m:s");
                if (hours && !f.unit.startsWith(u'h'))
                    return QStringLiteral(
                               "le champ %1 est en « %2 » : une ascension droite sexagésimale est "
                               "attendue en heures (h m s)")
                        .arg(f.name, f.unit);
            } else if (f.unit != u"deg") {
                return QStringLiteral(
                           "le champ %1 est en « %2 », unité que le programme ne convertit pas en "
                           "degrés")
                    .arg(f.name, f.unit);
            } else if (hours) {
                table.rightAscensionInDegrees = true;
            }
        }
        carriedFields.append(i);
        carried.append({heading, unit, f.name, static_cast<int>(i) + 1});
    }
    table.SetColumns(carried, fieldsLine);
    return QString();
}

// 3. Rows: one TR's TD texts (`cells`, trimmed) as the carried columns
// hold them, started as the table's next row (EndRow keeps it): a field's
// own mark of a missing value empty, "2024-12-25 00:00:00" as one date,
// sexagesimal angles in the decoder's forms.
void RowValues(const QStringView* cells, const QList<Field>& fields, const QList<qsizetype>& carriedFields,
               const QList<ServiceColumn>& carried, RowScratch& scratch, ServiceTable& table)
{
    std::vector<QStringView>& words = scratch.words;
    if (scratch.units.size() != static_cast<size_t>(carriedFields.size())) {
        scratch.units.clear();
        for (const ServiceColumn& column : carried)
            scratch.units.push_back(column.unit == u"h:m:s"   ? ValueForm::Hours
                                    : column.unit == u"d:m:s" ? ValueForm::Degrees
                                                              : ValueForm::Number);
    }
    table.StartRow();
    for (qsizetype c = 0; c < carriedFields.size(); ++c) {
        const QStringView value = cells[carriedFields[c]];
        const Field& field = fields[carriedFields[c]];
        GrowingText& out = table.NextValue();
        if (field.hasNull && value == field.null) continue;
        if (c == 0 && !IsOneWord(value)) {
            Words(value, words);
            if (words.size() == 2) {
                Append(out, words[0]);
                out.push_back(u'T');
                Append(out, words[1]);
                continue;
            }
        }
        const ValueForm unit = scratch.units[static_cast<size_t>(c)];
        if (unit == ValueForm::Hours) {
            AppendSexagesimal(out, value, ValueForm::Hours);
        } else if (unit == ValueForm::Degrees) {
            AppendSexagesimal(out, value, ValueForm::Degrees);
        } else if (IsOneWord(value)) {
            Append(out, value);
        }
    }
}

}  // namespace votable

using namespace votable;

namespace {

// The pane's lines parted by LF, as the XML reader reads them: its line
// numbers are then the pane's. A file whose lines end with LF alone holds
// them so already: its text is read where it lies (the pane's lines outlive
// the reading, and whoever changes the text gets a copy of it).
QString JoinedLines(const PaneLines& pane)
{
    if (pane.count == 0) return QString();
    bool inPlace = pane.lines.InBufferOrder();
    const QStringView buffer(pane.lines.Text());
    const char16_t* bufferEnd = buffer.utf16() + buffer.size();
    for (qsizetype k = 1; inPlace && k < pane.count; ++k) {
        const QStringView before = pane.at(k - 1);
        const char16_t* end = before.utf16() + before.size();
        inPlace = end < bufferEnd && *end == u'\n' && pane.at(k).utf16() == end + 1;
    }
    const QStringView first = pane.at(0), last = pane.at(pane.count - 1);
    if (inPlace)
        return QString::fromRawData(reinterpret_cast<const QChar*>(first.utf16()),
                                    last.utf16() + last.size() - first.utf16());
    qsizetype size = pane.count - 1;
    for (qsizetype k = 0; k < pane.count; ++k)
        size += pane.at(k).size();
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype k = 0; k < pane.count; ++k) {
        if (k > 0) *out++ = u'\n';
        const QStringView line = pane.at(k);
        out = std::copy_n(line.utf16(), line.size(), out);
    }
    return text;
}

}  // namespace

bool LooksLikeVoTable(const PaneLines& pane) { return IsVoTable(pane); }

ServiceRead ReadMiriadeVoTable(const PaneLines& pane)
{
    if (!IsVoTable(pane)) return {};

    QString text = JoinedLines(pane);
    MendDoubledQuotes(text);

    return ReadVoTableXml(text, pane.lines.MayHoldNul());
}

}  // namespace eph
