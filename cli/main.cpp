// ephemerides-convert: turns an ephemeris text into the document that the
// analysis program reads, without a window. The same analysis and the same
// document as the desktop program, for scripts and batch preparation.

#include "decode/analyse.h"
#include "decode/input_file.h"
#include "model/conversion_error.h"
#include "model/fast_paths.h"
#include "request/question.h"
#include "transfer/document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define EPH_ISATTY _isatty
#else
#include <unistd.h>
#define EPH_ISATTY isatty
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace eph;

namespace {

constexpr int kExitUsable = 0;
constexpr int kExitUnusable = 1;
constexpr int kExitUsage = 2;

const char* const kHelp =
    "Usage : ephemerides-convert [--radians] [--strict] [--locale NOM] [--reference] [-o FICHIER] [ENTREE]\n"
    "        ephemerides-convert --miriade CORPS | --horizons CORPS --debut DATE [--pas PAS] [--nombre N]\n"
    "                            [--coordonnees C] [--centre CENTRE] [--echelle UTC|TT] [options de sortie]\n"
    "\n"
    "Lit une table d'éphémérides, reconnaît ses colonnes et écrit le document que\n"
    "Mesurane lit dans le presse-papiers : exactement le texte que le programme de\n"
    "bureau y dépose. Tables lues :\n"
    "  - la page de résultats de l'IMCCE copiée, ou son fichier texte ;\n"
    "  - un tableau séparé par des tabulations, des points-virgules ou des virgules ;\n"
    "  - les fichiers des services : VOTable de Miriade (.xml, .vot), texte de\n"
    "    Miriade, sortie texte de JPL Horizons.\n"
    "\n"
    "  ENTREE          fichier à lire (.txt, .csv, .xml, .vot), lu comme par\n"
    "                  « Ouvrir... » ;\n"
    "                  entrée standard si ENTREE est absent ou vaut « - ».\n"
    "  -o FICHIER      écrit le document dans FICHIER (UTF-8, lignes terminées par\n"
    "                  CR LF) au lieu de la sortie standard.\n"
    "  --radians       envoie les angles en radians (bouton « Radian ») ; sinon en\n"
    "                  degrés (bouton « Degré »).\n"
    "  --strict        tout avertissement (ligne décalée, lignes non lues...) rend\n"
    "                  les données inutilisables : code 1, aucun document.\n"
    "  --locale NOM    paramètres régionaux à utiliser (fr_FR, en_US, ...) au lieu\n"
    "                  de ceux du système : séparateur décimal, noms des mois.\n"
    "  --reference     lit sans aucun des raccourcis de la lecture rapide, par le\n"
    "                  chemin simple : le même document, plus lentement (pour\n"
    "                  vérifier un fichier qui surprend).\n"
    "  --version       affiche la version.\n"
    "  -h, --help      affiche cette aide.\n"
    "\n"
    "Demander le tableau à un service (réseau nécessaire), au lieu de lire ENTREE :\n"
    "  --miriade CORPS   à Miriade (IMCCE) ; --horizons CORPS : à JPL Horizons (NASA).\n"
    "                  CORPS : « Mars », « Lune », « Cérès », « Halley », « 2P/Encke »,\n"
    "                  « 433 »... ; un autre nom est cherché auprès de l'IMCCE.\n"
    "  --debut DATE    première date : 2024-12-25, 2024-12-25T06:00, 25/12/2024 06:00.\n"
    "  --pas PAS       1j, 6h, 10min, 30s (1j si absent).\n"
    "  --nombre N      nombre de dates (30 si absent ; Miriade en calcule au plus 5000).\n"
    "  --coordonnees C equatoriales (α, δ ; par défaut), ecliptiques (λ, β),\n"
    "                  rectangulaires (x, y, z et vitesses), locales (azimut, hauteur).\n"
    "  --centre CENTRE geocentre (par défaut), heliocentre, un code IAU (007, I41), ou\n"
    "                  « longitude,latitude,altitude » (degrés, degrés, mètres).\n"
    "  --echelle E     UTC (par défaut) ou TT.\n"
    "\n"
    "Les comptes (« ... lignes », « ... données »), les avertissements et les\n"
    "messages sont écrits sur la sortie d'erreur.\n"
    "\n"
    "Exemples :\n"
    "  ephemerides-convert -o mars.txt page-copiee.txt\n"
    "  ephemerides-convert --locale fr_FR --radians tableur.csv > document.txt\n"
    "  ephemerides-convert --strict horizons.txt -o document.txt\n"
    "  ephemerides-convert --miriade Mars --debut 2024-12-25 --pas 1j --nombre 30 -o mars.txt\n"
    "  ephemerides-convert --horizons Lune --debut 2024-12-25T20:00 --pas 10min --nombre 37 \\\n"
    "                      --coordonnees locales --centre 2.35,48.85,35\n"
    "\n"
    "Code de sortie :\n"
    "  0  données utilisables, document écrit ;\n"
    "  1  données inutilisables, ou service injoignable ou qui refuse la demande :\n"
    "     message sur la sortie d'erreur, aucun document ;\n"
    "  2  erreur d'utilisation ou entrée illisible.\n";

// A text for the terminal: what a file or a service wrote reaches it with
// its control characters shown ("\x1B"), never obeyed (an escape sequence
// would change the window's title or clear the screen; a lone CR would
// write over the line). Line ends and tabs stay.
QString Shown(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool c0 = (u < 0x20 && u != u'\n' && u != u'\t') || u == 0x7F, c1 = u >= 0x80 && u < 0xA0;
        if (!c0 && !c1) {
            out += c;
            continue;
        }
        const QString hex = QString::number(static_cast<uint>(u), 16).toUpper();
        out += c0 ? QStringLiteral("\\x") + hex.rightJustified(2, u'0')
                  : QStringLiteral("\\u") + hex.rightJustified(4, u'0');
    }
    return out;
}

void PrintError(const QString& text)
{
    const QByteArray bytes = Shown(text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

// What the window shows in its status bar and message boxes, on standard
// error: the counts first, then the warnings, then the messages in order,
// each with its detail line.
void PrintReport(const AnalysisReport& report)
{
    if (report.countsShown) {
        PrintError(report.LineCountText());
        PrintError(report.RowCountText());
    }
    for (const AnalysisWarning& warning : report.warnings)
        PrintError((warning.information ? QStringLiteral("Information : ") : QStringLiteral("Attention : ")) +
                   warning.Text());
    for (const AnalysisMessage& message : report.messages)
        PrintError(message.Full());
}

struct Options {
    bool radians = false;
    bool strict = false;
    bool reference = false;
    std::optional<QString> locale;
    std::optional<QString> output;
    QString input = QStringLiteral("-");
    bool help = false;
    bool version = false;
    // asking a service instead of reading a text
    std::optional<Service> service;
    QString body, first, step = QStringLiteral("1j"), count = QStringLiteral("30"), coordinates, centre, scale;
};

// Returns the options, or a French usage message.
std::optional<Options> ParseArguments(int argc, char** argv, QString& error)
{
    Options o;
    bool inputSeen = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        auto value = [&](const QString& option) -> std::optional<QString> {
            if (i + 1 >= argc) {
                error = QStringLiteral("L'option %1 attend une valeur.").arg(option);
                return std::nullopt;
            }
            return QString::fromLocal8Bit(argv[++i]);
        };
        if (arg == u"-h" || arg == u"--help") {
            o.help = true;
        } else if (arg == u"--version") {
            o.version = true;
        } else if (arg == u"--radians") {
            o.radians = true;
        } else if (arg == u"--strict") {
            o.strict = true;
        } else if (arg == u"--reference") {
            o.reference = true;
        } else if (arg == u"--locale") {
            if (!(o.locale = value(arg))) return std::nullopt;
        } else if (arg == u"-o") {
            if (!(o.output = value(arg))) return std::nullopt;
        } else if (arg == u"--miriade" || arg == u"--horizons") {
            if (o.service) {
                error = QStringLiteral("Un seul service à la fois : --miriade ou --horizons.");
                return std::nullopt;
            }
            const std::optional<QString> v = value(arg);
            if (!v) return std::nullopt;
            o.service = arg == u"--miriade" ? Service::Miriade : Service::Horizons;
            o.body = *v;
        } else if (arg == u"--debut" || arg == u"--pas" || arg == u"--nombre" || arg == u"--coordonnees" ||
                   arg == u"--centre" || arg == u"--echelle") {
            const std::optional<QString> v = value(arg);
            if (!v) return std::nullopt;
            QString& field = arg == u"--debut"         ? o.first
                             : arg == u"--pas"         ? o.step
                             : arg == u"--nombre"      ? o.count
                             : arg == u"--coordonnees" ? o.coordinates
                             : arg == u"--centre"      ? o.centre
                                                       : o.scale;
            field = *v;
        } else if (arg.startsWith(u'-') && arg != u"-") {
            error = QStringLiteral("Option inconnue : %1").arg(arg);
            return std::nullopt;
        } else if (inputSeen) {
            error = QStringLiteral("Un seul fichier d'entrée est accepté.");
            return std::nullopt;
        } else {
            o.input = arg;
            inputSeen = true;
        }
    }
    if (o.service && inputSeen) {
        error = QStringLiteral("Un fichier d'entrée ou un service (--miriade, --horizons), pas les deux.");
        return std::nullopt;
    }
    if (!o.service && !o.first.isEmpty()) {
        error = QStringLiteral("--debut va avec --miriade CORPS ou --horizons CORPS.");
        return std::nullopt;
    }
    return o;
}

// "2024-12-25", "2024-12-25T06:00[:ss]", "2024-12-25 06:00", "25/12/2024
// [06:00[:ss]]", in the request's time scale.
QDateTime ParseFirstDate(const QString& text)
{
    for (const char* format : {"yyyy-MM-dd", "yyyy-MM-ddTHH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-dd HH:mm:ss", "dd/MM/yyyy", "dd/MM/yyyy HH:mm", "dd/MM/yyyy HH:mm:ss"}) {
        QDateTime t = QDateTime::fromString(text.trimmed(), QString::fromLatin1(format));
        if (t.isValid()) {
            t.setTimeZone(QTimeZone::utc());
            return t;
        }
    }
    return QDateTime();
}

// The request the options describe, or a French usage message.
std::optional<EphemerisRequest> RequestFor(const Options& o, QString& error)
{
    EphemerisRequest r;
    r.service = *o.service;
    r.first = ParseFirstDate(o.first);
    if (o.first.isEmpty()) {
        error = QStringLiteral("--debut DATE manque : la première date du tableau (2024-12-25, 2024-12-25T06:00).");
        return std::nullopt;
    }
    if (!r.first.isValid()) {
        error = QStringLiteral(
                    "--debut « %1 » n'est pas une date : écrire 2024-12-25, 2024-12-25T06:00 ou "
                    "25/12/2024 06:00.")
                    .arg(o.first);
        return std::nullopt;
    }
    const std::optional<Step> step = ParseStep(o.step);
    if (!step) {
        error = QStringLiteral("--pas « %1 » n'est pas un pas : écrire 1j, 6h, 10min ou 30s.").arg(o.step);
        return std::nullopt;
    }
    r.step = *step;
    bool ok = false;
    r.count = o.count.toInt(&ok);
    if (!ok) {
        error = QStringLiteral("--nombre « %1 » n'est pas un nombre entier de dates.").arg(o.count);
        return std::nullopt;
    }
    const QString c = FoldedName(o.coordinates);
    if (c.isEmpty() || c.startsWith(u"equatorial"))
        r.coordinates = Coordinates::Equatorial;
    else if (c.startsWith(u"ecliptique"))
        r.coordinates = Coordinates::Ecliptic;
    else if (c.startsWith(u"rectangulaire"))
        r.coordinates = Coordinates::Rectangular;
    else if (c.startsWith(u"locale"))
        r.coordinates = Coordinates::Local;
    else {
        error = QStringLiteral("--coordonnees « %1 » : écrire equatoriales, ecliptiques, rectangulaires ou locales.")
                    .arg(o.coordinates);
        return std::nullopt;
    }
    if (!o.centre.isEmpty()) {
        const std::optional<Centre> centre = ParseCentre(o.centre);
        if (!centre) {
            error = QStringLiteral(
                        "--centre « %1 » : écrire geocentre, heliocentre, un code IAU (007) ou "
                        "« longitude,latitude,altitude ».")
                        .arg(o.centre);
            return std::nullopt;
        }
        r.centre = *centre;
    }
    const QString scale = o.scale.trimmed().toUpper();
    if (scale == u"TT")
        r.scale = TimeScale::Tt;
    else if (!scale.isEmpty() && scale != u"UTC") {
        error = QStringLiteral("--echelle « %1 » : écrire UTC ou TT.").arg(o.scale);
        return std::nullopt;
    }
    return r;
}

std::optional<RegionalSettings> SettingsFor(const Options& o, QString& error)
{
    if (!o.locale) return RegionalSettings::System();
    const QLocale locale(*o.locale);
    if (locale.language() == QLocale::C && *o.locale != u"C" && *o.locale != u"POSIX") {
        error = QStringLiteral("Paramètres régionaux inconnus : %1").arg(*o.locale);
        return std::nullopt;
    }
    return RegionalSettings::FromLocale(locale);
}

std::optional<TextLines> ReadInput(const QString& input, QString& error)
{
    if (input == u"-") {
        // Someone typing, not a file: say what is awaited and how to end.
        if (EPH_ISATTY(0))
            std::fputs(
                "Lecture de l'entrée standard : coller ou taper le tableau, puis Ctrl+D "
                "(Ctrl+Z puis Entrée sous Windows) pour finir.\n",
                stderr);
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            error = QStringLiteral("Impossible de lire l'entrée standard");
            return std::nullopt;
        }
        TextFile text = ReadTextDevice(in);
        if (!text.ok) {
            error = text.error + QStringLiteral(" : entrée standard\n") + text.detail;
            return std::nullopt;
        }
        return std::move(text.lines);
    }
    TextFile file = ReadTextFile(input);
    if (!file.ok) {
        error = file.error + QStringLiteral(" : ") + input;
        if (!file.detail.isEmpty()) error += u'\n' + file.detail;
        return std::nullopt;
    }
    return std::move(file.lines);
}

// Why a file could not be written, in French where the system's words are
// known (they come in the system's language, English on most Linux ones).
QString FrenchWriteError(const QString& systemWords)
{
    struct Known {
        int code;
        const char* french;
    };
    static const Known kKnown[] = {
        {ENOSPC, "le disque est plein : faire de la place, ou écrire ailleurs"},
#ifdef EDQUOT
        {EDQUOT, "le quota de ce disque est atteint : faire de la place, ou écrire ailleurs"},
#endif
        {EACCES, "accès refusé : écrire dans un dossier à soi"},
        {EROFS, "le disque est en lecture seule : écrire ailleurs"},
        {EFBIG, "le fichier dépasse la taille permise sur ce disque : écrire ailleurs"},
        {EIO, "erreur d'entrée/sortie du disque"},
    };
    for (const Known& k : kKnown)
        if (systemWords == QString::fromLocal8Bit(std::strerror(k.code))) return QString::fromUtf8(k.french);
    return systemWords;
}

// Writes the document; false with the reason in `why` when it could not be
// written whole.
bool WriteDocument(const QByteArray& bytes, const std::optional<QString>& output, QString& why)
{
    if (!output) {
        const bool whole = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
                               static_cast<size_t>(bytes.size()) &&
                           std::fflush(stdout) == 0;
        if (!whole) why = FrenchWriteError(QString::fromLocal8Bit(std::strerror(errno)));
        return whole;
    }
    // Written whole or not at all: into a file of its own beside the old
    // document, which replaces it only once every byte is on the disk. The
    // writes go straight to the file, so that a full disk is seen at the
    // byte where it fills, not lost in a buffer flushed at the end.
    QSaveFile file(*output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        why = FrenchWriteError(file.errorString());
        return false;
    }
    errno = 0;
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
        // A write cut short says nothing more than its count: the system's
        // own error tells why.
        const int code = errno;
        why = FrenchWriteError(code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : file.errorString());
        file.cancelWriting();
        file.commit();  // removes the file of its own; the old document stays
        return false;
    }
    if (!file.commit()) {
        why = FrenchWriteError(file.errorString());
        return false;
    }
    return true;
}

}  // namespace

namespace {

// What the run reads, for the message of a memory that runs out.
QString g_reading;

int Run(int argc, char** argv)
{
#ifdef __GLIBC__
    // One run reads a text, builds a table and writes a document, each some
    // MB, one after the other: the memory of the one is kept for the next
    // instead of being given back to the system and asked for again, which
    // costs more here than the conversion itself.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
#ifdef _WIN32
    // The document's bytes as they are: text mode would turn its CR LF
    // into CR CR LF on the way out, and read a UTF-16 or binary input up to
    // its first 0x1A only.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    QString error;
    const std::optional<Options> options = ParseArguments(argc, argv, error);
    if (!options) {
        PrintError(error);
        PrintError(QStringLiteral("« ephemerides-convert --help » explique l'usage."));
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(kHelp, stdout);
        return kExitUsable;
    }
    if (options->version) {
        std::fputs("ephemerides-convert " EPH_VERSION "\n", stdout);
        return kExitUsable;
    }
    // A folder that is not there is said before any work, and by its name.
    if (options->output) {
        const QFileInfo target(*options->output);
        const QDir folder = target.absoluteDir();
        if (!folder.exists()) {
            PrintError(QStringLiteral("Impossible d'écrire le document : le dossier « %1 » n'existe pas (le créer, ou "
                                      "écrire ailleurs)")
                           .arg(QDir::toNativeSeparators(folder.path())));
            return kExitUsage;
        }
        if (target.isDir()) {
            PrintError(QStringLiteral("Impossible d'écrire le document : « %1 » est un dossier, pas un fichier")
                           .arg(QDir::toNativeSeparators(*options->output)));
            return kExitUsage;
        }
    }
    const std::optional<RegionalSettings> rs = SettingsFor(*options, error);
    if (!rs) {
        PrintError(error);
        return kExitUsage;
    }
    if (options->reference) SetFastPaths(false);
    std::optional<TextLines> lines;
    std::optional<EphemerisRequest> asked;
    if (options->service) {
        asked = RequestFor(*options, error);
        if (!asked) {
            PrintError(error);
            PrintError(QStringLiteral("« ephemerides-convert --help » explique l'usage."));
            return kExitUsage;
        }
        if (const QString problem = ChoiceProblem(*asked); !problem.isEmpty()) {
            PrintError(QStringLiteral("Demande impossible : ") + problem);
            return kExitUsage;
        }
        // The network's questions need an event loop.
        QCoreApplication app(argc, argv);
        const QuestionResult answer = Question::Ask(*asked, options->body);
        if (answer.outcome == QuestionResult::Outcome::Choose) {
            QStringList names;
            for (const BodyMatch& m : answer.matches)
                names << QStringLiteral("  ") + m.Description();
            PrintError(QStringLiteral("Plusieurs corps portent le nom « %1 » : en choisir un, écrit comme ci-dessous.")
                           .arg(options->body));
            PrintError(names.join(u'\n'));
            return kExitUnusable;
        }
        if (answer.outcome != QuestionResult::Outcome::Table) {
            PrintError(QStringLiteral("Impossible de récupérer les données : ") + answer.error);
            // as it was sent, every character encoded: to paste into a browser
            if (answer.url.isValid())
                PrintError(QStringLiteral("Adresse de la demande : ") + answer.url.toString(QUrl::FullyEncoded));
            return kExitUnusable;
        }
        asked = answer.request;
        lines = DecodeTextFile(answer.body);
    } else {
        g_reading = options->input == u"-" ? QStringLiteral("l'entrée standard")
                                           : QStringLiteral("« %1 »").arg(QDir::toNativeSeparators(options->input));
        lines = ReadInput(options->input, error);
        if (!lines) {
            PrintError(error);
            return kExitUsage;
        }
    }

    Acquisition acq;
    const AnalysisReport report = AnalyseMemo(*lines, acq, *rs);
    // A table asked here names its request.
    if (asked && report.usable) {
        acq.Titre = RequestTitle(*asked);
        acq.Commentaire = RequestComment(*asked);
    }
    // The table holds copies of its values: the text's memory goes back to
    // the allocator now, for the document to reuse.
    lines.reset();
    PrintReport(report);
    if (!report.usable) return kExitUnusable;
    if (options->strict && report.WarningCount() > 0) {
        PrintError(QStringLiteral("--strict : des avertissements, aucun document écrit."));
        return kExitUnusable;
    }
    // Rows left unread are data lost, whatever is written of the others.
    if (options->strict && report.rowsTruncated) {
        PrintError(QStringLiteral("--strict : des lignes de données n'ont pas été lues, aucun document écrit."));
        return kExitUnusable;
    }
    QByteArray document;
    try {
        document = BuildTransferDocument(acq, options->radians ? AngleUnit::Radians : AngleUnit::Degrees, *rs).toUtf8();
    } catch (const ConversionError& e) {
        // A value the document cannot carry (an angle not in degrees, in
        // radian mode).
        PrintError(e.Full());
        return kExitUnusable;
    }
    if (QString why; !WriteDocument(document, options->output, why)) {
        PrintError(QStringLiteral("Impossible d'écrire le document") +
                   (options->output ? QStringLiteral(" : ") + QDir::toNativeSeparators(*options->output) : QString()) +
                   (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)) +
                   (options->output ? QStringLiteral(" ; le fichier tel qu'il était est gardé") : QString()));
        return kExitUsage;
    }
    return kExitUsable;
}

}  // namespace

int main(int argc, char** argv)
{
    // A text too large for this computer's memory is refused, and said so,
    // never ended by an abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        PrintError(QStringLiteral("Mémoire insuffisante pour lire %1 : le texte est trop grand pour la mémoire "
                                  "libre de cet ordinateur. Le couper en plusieurs fichiers (au plus 10001 lignes "
                                  "de données chacun), ou fermer d'autres programmes.")
                       .arg(g_reading.isEmpty() ? QStringLiteral("le tableau") : g_reading));
        return kExitUsage;
    }
}
