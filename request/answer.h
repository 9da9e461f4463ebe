#pragma once
// What a service answered, before it is read as a table: its own refusal
// (a VOTable whose QUERY_STATUS is ERROR, Horizons' error lines), a web
// page instead of a table (a school network's login page), or a table.

#include "request/ask.h"

#include <QByteArray>
#include <QString>

namespace eph {

// Why the answer holds no table, in French (what the service said, and
// what to do); empty when it holds one to read.
QString AnswerProblem(Service service, const QByteArray& body);

}  // namespace eph
