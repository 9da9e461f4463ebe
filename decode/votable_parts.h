#pragma once
// The parts of the reading of Miriade's VOTables that its XML reading
// (decode/votable_xml.cpp) shares with the rest (decode/votable.cpp): the
// fields, the columns carried, a row's values. Private to the VOTable's
// reader.

#include "decode/service_table.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace eph::votable {

inline constexpr Layout kLayout = Layout::MiriadeVoTable;

// "VOTable de Miriade (IMCCE) reconnue, mais " and what is wrong.
QString Refusal(const QString& what);

struct Field {
    QString name, unit, ucd, datatype;
    QString null;  // the value that marks a missing one (<VALUES null="..."/>)
    bool hasNull = false;
};

// Older files write a unit in quotes (unit='"h:m:s"').
QString UnquotedUnit(QStringView unit);

// The date first, then every field the vocabulary knows, in the file's
// order (`carriedFields`: the field behind each); an angle in a
// sexagesimal unit or in degrees, nothing else. Empty, or why not.
QString CarryColumns(const QList<Field>& fields, int fieldsLine, ServiceTable& table, QList<qsizetype>& carriedFields,
                     QList<ServiceColumn>& carried);

// What the rows are cut into, kept from row to row with its storage.
struct RowScratch {
    std::vector<ValueForm> units;  // per carried column: Hours, Degrees or Number
    QList<QStringView> cells;
    std::vector<QStringView> words;
};

// One TR's TD texts (`cells`, trimmed) as the carried columns hold them,
// started as the table's next row (EndRow keeps it).
void RowValues(const QStringView* cells, const QList<Field>& fields, const QList<qsizetype>& carriedFields,
               const QList<ServiceColumn>& carried, RowScratch& scratch, ServiceTable& table);

}  // namespace eph::votable

namespace eph {
// The reading of the XML, in one pass, into a service's table.
ServiceRead ReadVoTableXml(const QString& text, bool mayHoldNul);
}  // namespace eph
