#pragma once
// A body as a teacher types it ("Mars", "Lune", "Cérès", "Halley",
// "2P/Encke", "433"), named for each service: the usual names of the sky,
// in French or in English, are known here; the others are asked of the
// IMCCE's name resolver (SsODNet quaero), whose matches are offered to
// choose from.

#include "request/ask.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>

namespace eph {

// A name without its accents, in lower case and trimmed: "Cérès" and
// "ceres" are one.
QString FoldedName(QStringView name);

// The body when its name is one the program knows (letter case and accents
// aside), or a comet's or an asteroid's number; nothing otherwise.
std::optional<Body> KnownBody(QStringView typed);

// quaero's search for the typed name: `<base>/sso/search?q=…&limit=…`.
QUrl QuaeroSearchUrl(const QUrl& base, const QString& typed, int limit = 10);

// One match of quaero's search.
struct BodyMatch {
    QString name, type;  // "Ceres", "Dwarf Planet"
    Body body;
    QString Description() const;  // "Ceres (planète naine)"
};
// The matches of quaero's answer that a service can compute, in its order;
// `error` says why when the answer is no list of matches. The others (a
// spacecraft, a star) go to `withoutEphemeris`, described.
QList<BodyMatch> ParseQuaeroMatches(const QByteArray& json, QString& error, QStringList* withoutEphemeris = nullptr);

}  // namespace eph
