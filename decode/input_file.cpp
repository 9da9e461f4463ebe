#include "decode/input_file.h"

#include "model/fast_paths.h"
#include "model/scan.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace eph {

QString FromWindows1252(QByteArrayView bytes)
{
    // 0x80..0x9F differ from Latin-1; the five bytes that Windows-1252
    // leaves undefined map to the C1 controls, as Windows itself does.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *d++ = QChar(u >= 0x80 && u < 0xA0 ? kHigh[u - 0x80] : char16_t(u));
    }
    return out;
}

namespace {

// A UTF-16 file saved without its byte-order mark: a NUL at every other
// byte. Latin-1 text read byte by byte would survive with its NULs removed,
// but Greek letters and the like would not; so when at least half the
// pairs of the start have a NUL on one side and none on the other, and
// every line break there is a whole UTF-16 character, the file is read as
// UTF-16.
std::optional<QStringConverter::Encoding> Utf16WithoutMark(const QByteArray& bytes)
{
    const qsizetype pairs = std::min<qsizetype>(bytes.size() / 2, 4096);
    if (pairs < 2) return std::nullopt;
    qsizetype low = 0, high = 0;
    bool breaksLow = true, breaksHigh = true;
    auto isBreak = [](char b) { return b == '\n' || b == '\r'; };
    for (qsizetype i = 0; i < pairs; ++i) {
        const char first = bytes[2 * i], second = bytes[2 * i + 1];
        low += second == 0 && first != 0;
        high += first == 0 && second != 0;
        breaksLow = breaksLow && !isBreak(second) && (!isBreak(first) || second == 0);
        breaksHigh = breaksHigh && !isBreak(first) && (!isBreak(second) || first == 0);
    }
    if (low * 2 >= pairs && high == 0 && breaksLow) return QStringConverter::Utf16LE;
    if (high * 2 >= pairs && low == 0 && breaksHigh) return QStringConverter::Utf16BE;
    return std::nullopt;
}

// The usual text's UTF-8 decoded at once: sixteen bytes at a time where
// they are ASCII, and the characters of two bytes and those of three that
// every decoder reads alike (no surrogate, no noncharacter, no byte-order
// mark) one at a time. Nothing when anything else turns up (four bytes, an
// invalid byte): Qt's decoder then reads the whole text, and says whether
// it is UTF-8 at all.
std::optional<QString> DecodeUsualUtf8(QByteArrayView bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // A byte gives at most one character: room for them all.
    QString text(n, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    qsizetype i = 0;
#ifdef EPH_SSE2
    const __m128i zero = _mm_setzero_si128();
#endif
    while (i < n) {
#ifdef EPH_SSE2
        for (; i + 16 <= n; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            // written whole: the characters past an ASCII prefix are
            // written over, and the room ahead holds sixteen more
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(chunk, zero));
            if (const int high = _mm_movemask_epi8(chunk)) {
                const int ascii = __builtin_ctz(static_cast<unsigned>(high));
                out += ascii;
                i += ascii;
                break;
            }
            out += 16;
        }
        if (i >= n) break;
#endif
        const unsigned c = b[i];
        if (c < 0x80) {
            *out++ = static_cast<char16_t>(c);
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (i + 1 >= n || (b[i + 1] & 0xC0) != 0x80) return std::nullopt;
            *out++ = static_cast<char16_t>(((c & 0x1F) << 6) | (b[i + 1] & 0x3F));
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (i + 2 >= n || (b[i + 1] & 0xC0) != 0x80 || (b[i + 2] & 0xC0) != 0x80) return std::nullopt;
            const unsigned u = ((c & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u < 0xE000) || (u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFEFF)
                return std::nullopt;
            *out++ = static_cast<char16_t>(u);
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    text.truncate(out - begin);
    return text;
}

QString DecodeBytes(const QByteArray& bytes)
{
    auto decode = [&](QStringConverter::Encoding encoding, qsizetype skip) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        return QString(decoder(QByteArrayView(bytes).sliced(skip)));
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) return decode(QStringConverter::Utf8, 3);
    if (bytes.startsWith("\xFF\xFE")) return decode(QStringConverter::Utf16LE, 2);
    if (bytes.startsWith("\xFE\xFF")) return decode(QStringConverter::Utf16BE, 2);
    if (const auto wide = Utf16WithoutMark(bytes)) return decode(*wide, 0);
    if (FastPaths())
        if (std::optional<QString> text = DecodeUsualUtf8(bytes)) return *std::move(text);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return FromWindows1252(bytes);
}

// A control character other than the blanks and line ends a text holds
// (tab, line feed, vertical tab, form feed, carriage return) and the
// end-of-file mark 0x1A; a NUL is one.
constexpr bool IsControl(char16_t c) { return c < 32 && (c < 9 || c > 13) && c != 0x1A; }

// Whether any byte is such a control character.
bool HasControlByte(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#ifdef EPH_SSE2
    // 9 to 13 and 26 taken aside, a byte below 32 (unsigned) is a control
    const __m128i below = _mm_set1_epi8(31), nine = _mm_set1_epi8(9), five = _mm_set1_epi8(4);
    const __m128i eof = _mm_set1_epi8(0x1A), zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i low = _mm_cmpeq_epi8(_mm_subs_epu8(c, below), zero);
        const __m128i blank = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(c, nine), five), zero);
        const __m128i allowed = _mm_or_si128(blank, _mm_cmpeq_epi8(c, eof));
        if (_mm_movemask_epi8(_mm_andnot_si128(allowed, low))) return true;
    }
#endif
    for (; i < n; ++i)
        if (IsControl(b[i])) return true;
    return false;
}

}  // namespace

QStringList LinesOfText(QStringView text) { return TextLines(text.toString()).ToStringList(); }

TextLines DecodeTextFile(const QByteArray& bytes) { return TextLinesWithoutNul(DecodeBytes(bytes)); }

TextLines TextLinesWithoutNul(QString text)
{
    // The lines exactly as a paste of the same text gives them (the pane
    // itself leaves out a last empty line, once), then the NULs taken out
    // of each: a NUL between CR and LF leaves two line ends, as it always
    // did.
    TextLines lines(std::move(text));
    if (lines.HeldNul()) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines[i].contains(QChar(0))) continue;
            QString line = lines[i].toString();
            lines.Replace(i, line.remove(QChar(0)));
        }
    }
    return lines;
}

std::optional<QString> NotTextDetail(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral(
            "le fichier est vide : enregistrer de nouveau la page de résultats ou le tableau, ou bien les "
            "copier pour les coller dans Éphémérides");
    struct Signature {
        const char* start;
        const char* what;
    };
    static const Signature kSignatures[] = {
        {"PK\x03\x04", "un classeur de tableur (.xlsx, .ods) ou une archive ZIP"},
        {"\xD0\xCF\x11\xE0", "un classeur de tableur (.xls)"},
        {"%PDF", "un document PDF"},
        {"\x89PNG", "une image PNG"},
        {"\xFF\xD8\xFF", "une image JPEG"},
        {"GIF8", "une image GIF"},
    };
    QString what;
    for (const Signature& s : kSignatures)
        if (bytes.startsWith(s.start)) what = QString::fromUtf8(s.what);
    const QByteArray start = bytes.first(std::min<qsizetype>(bytes.size(), 1 << 16));
    // The usual text has no control byte at all, and then no control
    // character in any encoding (in UTF-16 one takes a NUL byte): nothing
    // to decode to know it is text.
    if (what.isEmpty() && FastPaths() && !HasControlByte(start)) return std::nullopt;
    if (what.isEmpty()) {
        // Control characters are a few at most in a text; in any other
        // file they come one byte in ten. A file in UTF-16 is text.
        const QString text = DecodeBytes(start);
        qsizetype controls = 0;
        for (QChar c : text)
            controls += IsControl(c.unicode());
        if (controls == 0 || controls * 100 < text.size() * 3) return std::nullopt;
        what = QStringLiteral("un fichier binaire");
    }
    return QStringLiteral(
               "%1, ce n'est pas un fichier texte : l'enregistrer en CSV depuis le tableur, ou "
               "enregistrer la page de résultats en texte")
        .arg(what);
}

namespace {

// A text decoded piece by piece as it is read, as DecodeBytes decodes it
// whole: the bytes of a file are never all held beside their text, so a
// file takes about twice its size in memory, not three times. Each piece
// ends where a character does (the bytes of a character cut by the piece's
// end go with the next one), so that every piece decodes as it would
// within the whole. Text that is no UTF-8 is found so in some piece: what
// came before was UTF-8 read right, so its bytes are its text written back
// in UTF-8, and the whole is read again as Windows-1252 from there.
class PieceDecoder {
public:
    // `head`: the first bytes, which decide the encoding as DecodeBytes
    // does; `sizeHint` the size of the whole, when known (room is made for
    // its text at once).
    PieceDecoder(const QByteArray& head, qint64 sizeHint)
    {
        qsizetype skip = 0;
        if (head.startsWith("\xEF\xBB\xBF")) {
            m_mode = Mode::Utf8Marked;
            skip = 3;
        } else if (head.startsWith("\xFF\xFE")) {
            m_mode = Mode::Utf16LE;
            skip = 2;
        } else if (head.startsWith("\xFE\xFF")) {
            m_mode = Mode::Utf16BE;
            skip = 2;
        } else if (const auto wide = Utf16WithoutMark(head)) {
            m_mode = *wide == QStringConverter::Utf16LE ? Mode::Utf16LE : Mode::Utf16BE;
        }
        m_skip = skip;
        const bool wide = m_mode == Mode::Utf16LE || m_mode == Mode::Utf16BE;
        if (sizeHint > 0) m_text.reserve(static_cast<qsizetype>(wide ? sizeHint / 2 : sizeHint) + 16);
    }

    void Feed(QByteArrayView piece, bool last)
    {
        if (m_skip > 0) {
            const qsizetype skipped = std::min<qsizetype>(m_skip, piece.size());
            piece = piece.sliced(skipped);
            m_skip -= skipped;
        }
        QByteArray joined;
        if (!m_carry.isEmpty()) {
            joined = m_carry;
            joined.append(piece);
            piece = joined;
            m_carry.clear();
        }
        const qsizetype end = last ? piece.size() : CharacterEnd(piece);
        m_carry = piece.sliced(end).toByteArray();
        Decode(piece.first(end));
        m_first = false;
    }

    QString Take() { return std::move(m_text); }

private:
    enum class Mode { Utf8, Utf8Marked, Utf16LE, Utf16BE, Windows1252 };

    // Where the last whole character of the piece ends.
    qsizetype CharacterEnd(QByteArrayView piece) const
    {
        const qsizetype n = piece.size();
        const auto* b = reinterpret_cast<const unsigned char*>(piece.data());
        switch (m_mode) {
        case Mode::Windows1252:
            return n;
        case Mode::Utf16LE:
        case Mode::Utf16BE: {
            qsizetype end = n & ~qsizetype(1);
            // a pair of surrogates stays together
            if (end >= 2) {
                const unsigned unit =
                    m_mode == Mode::Utf16LE ? b[end - 2] | b[end - 1] << 8 : b[end - 2] << 8 | b[end - 1];
                if (unit >= 0xD800 && unit < 0xDC00) end -= 2;
            }
            return end;
        }
        case Mode::Utf8:
        case Mode::Utf8Marked:
            break;
        }
        // back over the continuation bytes to the lead byte of the last
        // character; cut before it when its bytes run past the piece
        for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
            const unsigned c = b[n - back];
            if ((c & 0xC0) == 0x80) continue;
            const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return length > back ? n - back : n;
        }
        return n;
    }

    // Qt's decoder for one piece: a byte-order mark at the start of the
    // whole is the whole's to drop, not each piece's.
    QString QtDecode(QStringConverter::Encoding encoding, QByteArrayView piece, bool& error) const
    {
        QStringConverter::Flags flags = QStringConverter::Flag::Stateless;
        if (!m_first) flags |= QStringConverter::Flag::ConvertInitialBom;
        QStringDecoder decoder(encoding, flags);
        QString text = decoder(piece);
        error = decoder.hasError();
        return text;
    }

    void Decode(QByteArrayView piece)
    {
        bool error = false;
        switch (m_mode) {
        case Mode::Windows1252:
            m_text.append(FromWindows1252(piece));
            return;
        case Mode::Utf16LE:
            m_text.append(QtDecode(QStringConverter::Utf16LE, piece, error));
            return;
        case Mode::Utf16BE:
            m_text.append(QtDecode(QStringConverter::Utf16BE, piece, error));
            return;
        case Mode::Utf8Marked:
            m_text.append(QtDecode(QStringConverter::Utf8, piece, error));
            return;
        case Mode::Utf8:
            break;
        }
        if (m_usual) {
            if (std::optional<QString> text = DecodeUsualUtf8(piece)) {
                m_text.append(*text);
                return;
            }
            m_usual = false;
        }
        QString text = QtDecode(QStringConverter::Utf8, piece, error);
        if (!error) {
            m_text.append(text);
            return;
        }
        // No UTF-8: everything read again as Windows-1252.
        text = QString();
        QByteArray bytes = m_text.toUtf8();
        m_text = QString();
        bytes.append(piece);
        m_text = FromWindows1252(bytes);
        m_mode = Mode::Windows1252;
    }

    Mode m_mode = Mode::Utf8;
    bool m_usual = FastPaths();  // the usual UTF-8, read at once, so far
    bool m_first = true;
    qsizetype m_skip = 0;
    QByteArray m_carry;
    QString m_text;
};

// The bytes of a text that NotTextDetail looks at.
constexpr qsizetype kHeadBytes = 1 << 16;

}  // namespace

TextFile ReadTextDevice(QIODevice& in, qint64 sizeHint, qsizetype pieceBytes)
{
    TextFile result;
    // The reference reading: every byte, then their text.
    if (!FastPaths()) {
        const QByteArray bytes = in.readAll();
        if (const std::optional<QString> notText = NotTextDetail(bytes)) {
            result.error = QStringLiteral("Impossible de récupérer les données");
            result.detail = *notText;
            return result;
        }
        result.lines = DecodeTextFile(bytes);
        result.ok = true;
        return result;
    }
    QByteArray head;
    while (head.size() < kHeadBytes) {
        const QByteArray more = in.read(kHeadBytes - head.size());
        if (more.isEmpty()) break;
        head += more;
    }
    if (const std::optional<QString> notText = NotTextDetail(head)) {
        result.error = QStringLiteral("Impossible de récupérer les données");
        result.detail = *notText;
        return result;
    }
    PieceDecoder decoder(head, sizeHint);
    QByteArray piece = std::move(head);
    while (true) {
        QByteArray next = in.read(pieceBytes);
        const bool last = next.isEmpty();
        decoder.Feed(piece, last);
        if (last) break;
        piece = std::move(next);
    }
    result.lines = TextLinesWithoutNul(decoder.Take());
    result.ok = true;
    return result;
}

TextFile ReadTextFile(const QString& path)
{
    TextFile result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = QStringLiteral("Fichier introuvable");
        return result;
    }
    if (info.isDir()) {
        result.error = QStringLiteral("Accès refusé");
        result.detail = QStringLiteral("%1 est un dossier : choisir un fichier .txt ou .csv").arg(path);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.error() == QFileDevice::PermissionsError
                           ? QStringLiteral("Accès refusé")
                           : QStringLiteral("Erreur d'entrée/sortie : ") + file.errorString();
        return result;
    }
    result = ReadTextDevice(file, file.size());
    if (file.error() != QFileDevice::NoError) {
        result = TextFile{};
        result.error = QStringLiteral("Erreur de lecture : ") + file.errorString();
    }
    return result;
}

}  // namespace eph
