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
#include "decode/votable_rows.h"

#include "model/fast_paths.h"
#include "model/scan.h"
#include "model/text_helpers.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace eph {

namespace {

constexpr Layout kLayout = Layout::MiriadeVoTable;

QString Refusal(const QString& what) { return QStringLiteral("VOTable de Miriade (IMCCE) reconnue, mais ") + what; }

struct Field {
    QString name, unit, ucd, datatype;
    QString null;  // the value that marks a missing one (<VALUES null="..."/>)
    bool hasNull = false;
};

// Older files write a unit in quotes (unit='"h:m:s"').
QString UnquotedUnit(QStringView unit)
{
    unit = Trim(unit);
    while (unit.size() >= 2 && (unit.front() == u'"' || unit.front() == u'\'') && unit.back() == unit.front())
        unit = Trim(unit.sliced(1, unit.size() - 2));
    return unit.toString();
}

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

// The vocabulary's heading for a field, or nothing. A UCD that also says
// rate, velocity or error (vx: "pos.cartesian.x;phys.veloc") is not the
// quantity itself.
QString HeadingOf(const Field& f)
{
    const QStringList words = f.ucd.split(u';');
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString w = words[i].trimmed();
        if (w.startsWith(u"arith.rate") || w.startsWith(u"phys.veloc") || w.startsWith(u"stat.error")) return {};
    }
    const QString primary = words.value(0).trimmed();
    if (primary == u"phys.distance") return VocabularyHeading(ServiceVocabulary::VoTableDistance, f.name);
    // Local coordinates: the azimuth and the elevation (which the file may
    // name "H", the hour angle's name) are not converted, so they are sent
    // only in decimal degrees.
    if (primary == u"pos.az.azi" || primary == u"pos.az.alt")
        return f.unit != u"deg" ? QString() : primary == u"pos.az.azi" ? QStringLiteral("Az") : QStringLiteral("h");
    return VocabularyHeading(ServiceVocabulary::VoTableUcd, primary);
}

bool IsNumberType(const QString& datatype) { return datatype == u"double" || datatype == u"float"; }

// A sexagesimal unit: "deg arcmin arcsec", "h m s", "d:m:s"...
bool IsSexagesimalUnit(const QString& unit) { return unit.contains(u' ') || unit.contains(u':'); }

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
    table.dates = IsNumberType(fields[date].datatype) ? DateForm::JulianDay : DateForm::CalendarExact;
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

// What the rows are cut into, kept from row to row with its storage.
struct RowScratch {
    enum class Unit { Other, Hours, Degrees };
    std::vector<Unit> units;  // per carried column
    QList<QStringView> cells;
    std::vector<QStringView> words;
};

// 3. Rows: one TR's TD texts (`cells`, trimmed) as the carried columns
// hold them, started as the table's next row (EndRow keeps it): a field's
// own mark of a missing value empty, "2024-12-25 00:00:00" as one date,
// sexagesimal angles in the decoder's forms.
void RowValues(const QStringView* cells, const QList<Field>& fields, const QList<qsizetype>& carriedFields,
               const QList<ServiceColumn>& carried, RowScratch& scratch, ServiceTable& table)
{
    using Unit = RowScratch::Unit;
    std::vector<QStringView>& words = scratch.words;
    if (scratch.units.size() != static_cast<size_t>(carriedFields.size())) {
        scratch.units.clear();
        for (const ServiceColumn& column : carried)
            scratch.units.push_back(column.unit == u"h:m:s"   ? Unit::Hours
                                    : column.unit == u"d:m:s" ? Unit::Degrees
                                                              : Unit::Other);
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
        const Unit unit = scratch.units[static_cast<size_t>(c)];
        if (unit == Unit::Hours) {
            AppendSexagesimal(out, value, Sexagesimal::Hours);
        } else if (unit == Unit::Degrees) {
            AppendSexagesimal(out, value, Sexagesimal::Degrees);
        } else if (IsOneWord(value)) {
            Append(out, value);
        }
    }
}

}  // namespace

// The reading of the XML, in one pass. The XML reader takes some 30
// instructions a character, ten times the rest of the reading: it is given
// the text up to its first "<TABLEDATA>" first, and once it stands right
// after the table's own, the rows, most of the file, are scanned apart when
// they are written plainly. The reader then goes on after them, given their
// line ends and their last line's characters as blanks, so that the lines
// and columns of its messages stay the file's. Rows not written plainly,
// or a first "<TABLEDATA>" that is not the table's, are left to the reader,
// given the rest of the text. `mayHoldNul`: whether the text may hold a NUL.
namespace {

// One reading of a VOTable's XML, element after element: what they said so
// far, and whether to go on.
class VoTableReading {
public:
    VoTableReading(const QString& text, bool mayHoldNul);
    ServiceRead Read();

private:
    // What reading an element leaves: go on, stop (the table is full), or
    // the file refused (why in m_refusal).
    enum class Next { Go, Stop, Refused };
    Next Refuse(QString why)
    {
        m_refusal = std::move(why);
        return Next::Refused;
    }
    Next StartElement();
    Next EndElement();
    // At the table's TABLEDATA: its columns, then its rows scanned apart
    // when they are written plainly.
    Next TableData();
    Next ScannedRowsRead(const ScannedRows& scanned);
    void FeedRest();
    ServiceRead Finish();

    const QString& m_text;
    QXmlStreamReader m_xml;
    qsizetype m_fed = 0;  // how much of the text the reader was given
    ServiceRead m_read;
    ServiceTable& m_table = m_read.table;
    QString m_refusal;

    QList<Field> m_fields;
    QString m_targetName, m_coordType, m_cooType, m_center, m_timeScale, m_status, m_statusText;
    int m_statusDepth = 0;  // inside the QUERY_STATUS INFO, and how deep
    bool m_inTable = false, m_tableDone = false, m_columnsSet = false, m_inField = false;
    // The table read, and a later one that has rows too.
    QString m_tableName, m_otherTableName;
    int m_tableLine = 0, m_otherTableLine = 0, m_laterTables = 0;
    bool m_otherHasRows = false;
    QList<qsizetype> m_carriedFields;  // the field behind each carried column
    QList<ServiceColumn> m_carried;
    QStringList m_row;
    RowScratch m_scratch;
    int m_rowLine = 0, m_fieldsLine = 1;
    bool m_rowsComplete = true;
};

VoTableReading::VoTableReading(const QString& text, bool mayHoldNul) : m_text(text)
{
    const QStringView tag = u"<TABLEDATA>";
    const qsizetype firstTableData = FastPaths() ? text.indexOf(tag) : -1;
    m_fed = firstTableData >= 0 ? firstTableData + tag.size() : text.size();
    m_xml.addData(text.first(m_fed));
    m_read.outcome = ServiceRead::Outcome::Read;
    m_table.layout = kLayout;
    m_table.valuesMayHoldNul = mayHoldNul;
}

void VoTableReading::FeedRest()
{
    if (m_fed < m_text.size()) m_xml.addData(m_text.sliced(m_fed));
    m_fed = m_text.size();
}

ServiceRead VoTableReading::Read()
{
    while (!m_otherHasRows) {
        if (m_xml.atEnd()) {
            // the end of what it was given, before the end of the text
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_fed == m_text.size()) break;
            FeedRest();
            continue;
        }
        m_xml.readNext();
        // The status's text, its children's included, as readElementText
        // would give it: what its children are is not read.
        if (m_statusDepth > 0) {
            if (m_xml.isCharacters() || m_xml.isEntityReference())
                m_statusText += m_xml.text();
            else if (m_xml.isStartElement())
                ++m_statusDepth;
            else if (m_xml.isEndElement())
                --m_statusDepth;
            continue;
        }
        // Once the table is read, only whether another one has rows.
        if (m_tableDone) {
            if (m_xml.isStartElement() && m_xml.name() == u"TABLE") {
                ++m_laterTables;
                m_otherTableName = m_xml.attributes().value(QLatin1StringView("name")).toString();
                m_otherTableLine = static_cast<int>(m_xml.lineNumber());
            } else if (m_xml.isStartElement() && m_xml.name() == u"TR" && m_laterTables > 0) {
                m_otherHasRows = true;
            }
            continue;
        }
        const Next next = m_xml.isStartElement() ? StartElement() : m_xml.isEndElement() ? EndElement() : Next::Go;
        if (next == Next::Refused) return ServiceRead::Refuse(kLayout, Refusal(m_refusal));
        if (next == Next::Stop) break;
    }
    return Finish();
}

VoTableReading::Next VoTableReading::StartElement()
{
    const QStringView name = m_xml.name();
    const QXmlStreamAttributes at = m_xml.attributes();
    if (name == u"INFO" && at.value(QLatin1StringView("name")) == u"QUERY_STATUS") {
        m_status = at.value(QLatin1StringView("value")).toString();
        // Its text is gathered as the reader goes, not read at once: it
        // may run past what the reader was given yet.
        m_statusText.clear();
        m_statusDepth = 1;
    } else if (name == u"PARAM") {
        const QStringView param = at.value(QLatin1StringView("name"));
        const QString value = at.value(QLatin1StringView("value")).toString();
        // The names of the current VOTables, then of the older ones (2019:
        // "targetName", "frameCentre"...).
        if (param == u"Target name" || param == u"targetName") m_targetName = value;
        if (param == u"Coordinate type" || param == u"Coordinates") m_coordType = value;
        if (param == u"CooType") m_cooType = value;
        if (param == u"Frame center" || param == u"frameCentre") m_center = value;
        if (param == u"TimeScale" || param == u"Time_Scale") m_timeScale = value;
    } else if (name == u"TABLE") {
        m_inTable = true;
        m_tableName = at.value(QLatin1StringView("name")).toString();
        m_tableLine = static_cast<int>(m_xml.lineNumber());
    } else if (name == u"FIELD" && m_inTable) {
        if (m_fields.isEmpty()) m_fieldsLine = static_cast<int>(m_xml.lineNumber());
        m_inField = true;
        m_fields.append({at.value(QLatin1StringView("name")).toString(),
                         UnquotedUnit(at.value(QLatin1StringView("unit"))),
                         at.value(QLatin1StringView("ucd")).toString(),
                         at.value(QLatin1StringView("datatype")).toString(), QString(), false});
    } else if (name == u"VALUES" && m_inField && at.hasAttribute(QLatin1StringView("null"))) {
        m_fields.last().null = Trim(at.value(QLatin1StringView("null"))).toString();
        m_fields.last().hasNull = true;
    } else if ((name == u"BINARY" || name == u"BINARY2" || name == u"FITS") && m_inTable) {
        return Refuse(QStringLiteral("ligne %1 : ses données sont codées en %2, que le programme ne lit pas : "
                                     "demander la VOTable en TABLEDATA, ou la sortie en texte (-mime=text)")
                          .arg(m_xml.lineNumber())
                          .arg(name));
    } else if (name == u"TABLEDATA" && m_inTable && !m_columnsSet) {
        return TableData();
    } else if (name == u"TR" && m_columnsSet) {
        m_row.clear();
        m_rowLine = static_cast<int>(m_xml.lineNumber());
        m_rowsComplete = false;
    } else if (name == u"TD" && m_columnsSet) {
        m_row.append(m_xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
    }
    return Next::Go;
}

VoTableReading::Next VoTableReading::TableData()
{
    m_columnsSet = true;
    const QString why = CarryColumns(m_fields, m_fieldsLine, m_table, m_carriedFields, m_carried);
    if (!why.isEmpty()) return Refuse(why);
    ScannedRows scanned;
    if (m_fed == m_text.size() || m_xml.characterOffset() != m_fed || !ScanTableData(m_text, m_fed, scanned)) {
        FeedRest();
        return Next::Go;
    }
    const Next next = ScannedRowsRead(scanned);
    if (next != Next::Go) return next;
    // The reader goes on after the rows, given their line ends and their
    // last line's characters as blanks.
    m_xml.addData(QString(scanned.lineEnds, u'\n') + QString(scanned.end - scanned.lastLine, u' '));
    m_fed = scanned.end;
    FeedRest();
    return Next::Go;
}

VoTableReading::Next VoTableReading::ScannedRowsRead(const ScannedRows& scanned)
{
    m_table.ExpectRows(static_cast<qsizetype>(scanned.rows.size()));
    // Each row as its TR's end would take it.
    for (const ScannedRow& r : scanned.rows) {
        if (r.count != m_fields.size())
            return Refuse(QStringLiteral("ligne %1 : %2 valeurs TD pour %3 champs FIELD")
                              .arg(r.line)
                              .arg(r.count)
                              .arg(m_fields.size()));
        RowValues(scanned.cells.data() + r.first, m_fields, m_carriedFields, m_carried, m_scratch, m_table);
        if (!m_table.EndRow(r.line)) return Next::Stop;
    }
    return Next::Go;
}

VoTableReading::Next VoTableReading::EndElement()
{
    const QStringView name = m_xml.name();
    if (name == u"FIELD") m_inField = false;
    if (name == u"TR" && m_columnsSet) {
        m_rowsComplete = true;
        if (m_row.size() != m_fields.size())
            return Refuse(QStringLiteral("ligne %1 : %2 valeurs TD pour %3 champs FIELD")
                              .arg(m_rowLine)
                              .arg(m_row.size())
                              .arg(m_fields.size()));
        m_scratch.cells.clear();
        for (const QString& cell : m_row)
            m_scratch.cells.append(cell);
        RowValues(m_scratch.cells.data(), m_fields, m_carriedFields, m_carried, m_scratch, m_table);
        if (!m_table.EndRow(m_rowLine)) return Next::Stop;
    } else if (name == u"TABLE" && m_inTable) {
        // The first table with rows is the ephemeris; a table without them
        // leaves its fields behind.
        if (m_columnsSet) {
            m_tableDone = true;
        } else {
            m_fields.clear();
            m_inTable = false;
        }
    }
    return Next::Go;
}

ServiceRead VoTableReading::Finish()
{
    m_statusText = m_statusText.trimmed();
    if (m_status.compare(u"ERROR", Qt::CaseInsensitive) == 0)
        return ServiceRead::Refuse(kLayout, Refusal(QStringLiteral("le service a répondu par une erreur : %1")
                                                        .arg(m_statusText.isEmpty() ? m_status : m_statusText)));
    if (m_xml.hasError() && !m_tableDone) {
        const bool truncated = m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError || !m_rowsComplete;
        return ServiceRead::Refuse(kLayout,
                                   Refusal(truncated ? QStringLiteral("ligne %1 : le fichier s'arrête au milieu du "
                                                                      "XML, il est tronqué : l'enregistrer de nouveau")
                                                           .arg(m_xml.lineNumber())
                                                     : QStringLiteral("ligne %1, colonne %2 : le XML est mal formé")
                                                           .arg(m_xml.lineNumber())
                                                           .arg(m_xml.columnNumber())));
    }
    if (!m_columnsSet)
        return ServiceRead::Refuse(kLayout, Refusal(QStringLiteral("sans tableau de données (TABLE avec TABLEDATA)")));
    if (m_table.RowCount() == 0)
        return ServiceRead::Refuse(kLayout, Refusal(QStringLiteral("son tableau n'a aucune ligne (TR)")));
    if (m_otherHasRows)
        m_table.notes << QStringLiteral(
                             "la VOTable a plusieurs tableaux avec des lignes : seul le premier (ligne %1%2) a été "
                             "lu ; le suivant (ligne %3%4) ne l'a pas été")
                             .arg(m_tableLine)
                             .arg(m_tableName.isEmpty() ? QString() : QStringLiteral(", « %1 »").arg(m_tableName))
                             .arg(m_otherTableLine)
                             .arg(m_otherTableName.isEmpty() ? QString()
                                                             : QStringLiteral(", « %1 »").arg(m_otherTableName));
    m_table.heliocentric = m_center.contains(u"helio", Qt::CaseInsensitive) || m_center.startsWith(u"Sun");
    m_table.commentaire = m_targetName;
    QString coordinates = m_coordType;
    if (!m_cooType.isEmpty())
        coordinates += (coordinates.isEmpty() ? QString() : QStringLiteral(", ")) + m_cooType.toLower();
    if (!coordinates.isEmpty()) m_table.commentaire += QStringLiteral(" : coordonnées ") + coordinates;
    if (!m_center.isEmpty()) m_table.commentaire += QStringLiteral(", centre ") + m_center;
    if (!m_timeScale.isEmpty()) m_table.commentaire += QStringLiteral(", dates ") + m_timeScale;
    return std::move(m_read);
}

}  // namespace

ServiceRead ReadVoTableXml(const QString& text, bool mayHoldNul) { return VoTableReading(text, mayHoldNul).Read(); }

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

ServiceRead ReadMiriadeVoTable(const PaneLines& pane)
{
    if (!IsVoTable(pane)) return {};

    QString text = JoinedLines(pane);
    MendDoubledQuotes(text);

    return ReadVoTableXml(text, pane.lines.MayHoldNul());
}

}  // namespace eph
