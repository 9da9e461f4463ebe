#pragma once
// What a service answered, before it is read as a table: its own refusal
// (a VOTable whose QUERY_STATUS is ERROR, Horizons' error lines), a web
// page instead of a table (a school network's login page), or a table.

#include "request/ask.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace eph {

// Why the answer holds no table, in French (what the service said, and
// what to do); empty when it holds one to read.
QString AnswerProblem(Service service, const QByteArray& body);

// What an answer says of itself: the body it names, how many rows it
// holds, its first date (a Julian day, or a calendar date and time in the
// scale it is dated in). Unknown parts stay empty.
struct AnswerFacts {
    QStringList targets;  // "Mars (499)", "2P", "P/Encke"…
    int rows = -1;
    std::optional<double> firstJulianDay;
    QDateTime firstTime;  // as written, read as UTC
};
AnswerFacts DescribeAnswer(Service service, const QByteArray& body);

// Why the answer is not the one asked for (another body, another number of
// dates, another first date: a proxy's page, an answer kept for another
// request, a service whose defaults changed), in French; empty when it
// answers the question.
QString AnswerMismatch(const EphemerisRequest& r, const QByteArray& body);

}  // namespace eph
