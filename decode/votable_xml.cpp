// The XML of Miriade's VOTables, read in one pass of Qt's reader.

#include "decode/votable_parts.h"
#include "decode/votable_rows.h"

#include "model/fast_paths.h"
#include "model/text_helpers.h"

#include <QXmlStreamReader>

namespace eph {

using namespace votable;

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
    QString coordinates = m_coordType;
    if (!m_cooType.isEmpty())
        coordinates += (coordinates.isEmpty() ? QString() : QStringLiteral(", ")) + m_cooType.toLower();
    m_table.commentaire = ServiceComment(m_targetName, coordinates, m_center, m_timeScale);
    return std::move(m_read);
}

}  // namespace

ServiceRead ReadVoTableXml(const QString& text, bool mayHoldNul) { return VoTableReading(text, mayHoldNul).Read(); }

}  // namespace eph
