#include "transfer/document.h"

#include "model/conversion_error.h"
#include "model/parsers.h"
#include "model/real_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <string>
#include <vector>

namespace eph {

namespace {

constexpr char16_t kTab = u'\t';

// π/180, taken in extended precision.
constexpr long double kRadiansPerDegree = 0.017453292519943295769L;

// A value of an angle channel as it is sent, appended to `out`.
void AppendAngleValue(std::u16string& out, QStringView value, AngleUnit unit, const RegionalSettings& rs)
{
    if (unit == AngleUnit::Degrees)
        out.append(value.utf16(), static_cast<size_t>(value.size()));
    else
        AppendFloatToStrF(out, StrToFloatLocal(value, rs) * kRadiansPerDegree, rs);
}

}  // namespace

void AppendSentValue(std::u16string& out, const Tvoie& v, int row, AngleUnit unit, const RegionalSettings& rs)
{
    if (v.Angulaire) return AppendAngleValue(out, v.Valeur[row], unit, rs);
    const QStringView value = v.Valeur[row];
    out.append(value.utf16(), static_cast<size_t>(value.size()));
}

namespace {

// Copies the n characters to `out`, a byte each, when they are all ASCII;
// false otherwise (what was copied is then to be dropped). Where the
// processor can, eight characters (or four) are tested and copied at a
// time, the last block overlapping the one before rather than going past
// the value.
Q_ALWAYS_INLINE bool CopyAscii(const char16_t* s, qsizetype n, char* out)
{
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    auto ascii = [&high](__m128i any) {
        return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(any, high), _mm_setzero_si128())) == 0xFFFF;
    };
    if (n >= 8) {
        __m128i any = _mm_setzero_si128();
        auto block = [&](qsizetype i) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            any = _mm_or_si128(any, chars);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(chars, chars));
        };
        for (qsizetype i = 0; i + 8 <= n; i += 8)
            block(i);
        if (n % 8) block(n - 8);
        return ascii(any);
    }
    if (n >= 4) {
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
        const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 4));
        const auto firstBytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(first, first)));
        const auto lastBytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(last, last)));
        std::memcpy(out, &firstBytes, 4);
        std::memcpy(out + n - 4, &lastBytes, 4);
        return ascii(_mm_or_si128(first, last));
    }
#endif
    char16_t any = 0;
    for (qsizetype i = 0; i < n; ++i) {
        any |= s[i];
        out[i] = static_cast<char>(s[i]);
    }
    return any < 0x80;
}

struct Builder {
    const Acquisition& acq;
    AngleUnit unit;
    const RegionalSettings& rs;
    QString text;
    std::vector<const Tvoie*> sent;
    std::u16string converted;  // a converted value, before it joins the text

    void Put(QStringView s) { text.append(s); }
    void Line(QStringView s)
    {
        Put(s);
        text.append(u"\r\n");
    }
    // When set, the document goes there in UTF-8: the text holds only
    // what is not yet encoded, some hundred rows at most, so that a table
    // of 10 001 rows is never held twice.
    QByteArray* utf8 = nullptr;

    // `size` more characters at the end of the text, left for the caller to
    // write (the text does not fill them first).
    char16_t* Grow(qsizetype size)
    {
        const qsizetype at = text.size();
        text.resize(at + size);
        return reinterpret_cast<char16_t*>(text.data()) + at;
    }
    // The text so far encoded into the UTF-8 document. Called after a line
    // end only: the encoding of each piece is then the whole text's.
    void Flush()
    {
        if (!utf8 || text.isEmpty()) return;
        utf8->append(text.toUtf8());
        text.resize(0);  // keeps its storage for the next rows
    }
    // Rows 0 to count - 1, each written by row(r, sink) through the sink's
    // Value(s, n), for a value of n characters, and Char(c), for an ASCII
    // character (a tab, a line end).
    template <class Row>
    void Rows(int count, Row&& row)
    {
        if (utf8) return Utf8Rows(count, row);
        // The text grows once, and the pieces are copied without a check each.
        struct Count {
            qsizetype units = 0;
            void Value(const char16_t*, qsizetype n) { units += n; }
            void Char(char) { ++units; }
        } counted;
        for (int r = 0; r < count; ++r)
            row(r, counted);
        struct Copy {
            char16_t* out;
            void Value(const char16_t* s, qsizetype n) { out = std::copy_n(s, n, out); }
            void Char(char c) { *out++ = static_cast<char16_t>(c); }
        } copy{Grow(counted.units)};
        for (int r = 0; r < count; ++r)
            row(r, copy);
    }

    // In UTF-8, a row goes straight into the document: a byte per character
    // for ASCII (the usual row of numbers), two or three for the other
    // characters of the first plane. A row with a surrogate joins the text,
    // which Qt encodes before the next row written straight or when it has
    // grown: it then ends at a line end, so that its encoding is the whole
    // text's.
    template <class Row>
    void Utf8Rows(int count, Row& row)
    {
        Flush();
        // Bytes from `out` to `end` are the document's room, not yet
        // written; each value makes sure of room for itself and the few
        // characters after it.
        struct Bytes {
            QByteArray& doc;
            char* out = nullptr;
            char* end = nullptr;
            bool ascii = true;  // written straight so far
            // Writing resumes at the document's end.
            void AtEnd()
            {
                out = end = doc.data() + doc.size();
                Room(16);
            }
            void Room(qsizetype n)
            {
                if (end - out >= n) return;
                const qsizetype used = out - doc.data();
                doc.resize(used + std::max<qsizetype>(n, 1 << 16));
                out = doc.data() + used;
                end = doc.data() + doc.size();
            }
            void Value(const char16_t* s, qsizetype n)
            {
                if (!ascii) return;
                Room(3 * n + 16);
                if (CopyAscii(s, n, out)) {
                    out += n;
                    return;
                }
                // Characters of two or three bytes ("déc."); a surrogate
                // leaves the row to the text, whose encoder pairs them
                // (or replaces a lone one).
                for (qsizetype i = 0; i < n; ++i) {
                    const char16_t c = s[i];
                    if (c < 0x80) {
                        *out++ = static_cast<char>(c);
                    } else if (c < 0x800) {
                        *out++ = static_cast<char>(0xC0 | (c >> 6));
                        *out++ = static_cast<char>(0x80 | (c & 0x3F));
                    } else if (c >= 0xD800 && c < 0xE000) {
                        ascii = false;
                        return;
                    } else {
                        *out++ = static_cast<char>(0xE0 | (c >> 12));
                        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                        *out++ = static_cast<char>(0x80 | (c & 0x3F));
                    }
                }
            }
            void Char(char c) { *out++ = c; }
            qsizetype Used() const { return out - doc.constData(); }
        } bytes{*utf8};
        struct Utf16 {
            QString& text;
            void Value(const char16_t* s, qsizetype n) { text.append(QStringView(s, n)); }
            void Char(char c) { text.append(QChar(c)); }
        } other{text};
        bytes.AtEnd();
        for (int r = 0; r < count; ++r) {
            // An offset: the document may move as the row makes room.
            const qsizetype rowStart = bytes.Used();
            bytes.ascii = true;
            // room for a row without values, its line end alone
            bytes.Room(16);
            row(r, bytes);
            if (!bytes.ascii) {
                bytes.out = utf8->data() + rowStart;
                row(r, other);
                if (text.size() > 1 << 16) {
                    utf8->resize(bytes.Used());
                    Flush();
                    bytes.AtEnd();
                }
                continue;
            }
            if (text.isEmpty()) continue;
            // rows of other characters before this one: encoded first
            const QByteArray ascii(utf8->constData() + rowStart, bytes.Used() - rowStart);
            utf8->resize(rowStart);
            Flush();
            utf8->append(ascii);
            bytes.AtEnd();
        }
        utf8->resize(bytes.Used());
    }

    void AddHeaderLines()
    {
        Line(u"Données de l'institut de mécanique céleste et de calcul des éphémérides (IMCCE)");
        Line(acq.Commentaire);
        for (const Tvoie* v : sent) {
            Put(v->Nom);
            text.append(QChar(kTab));
        }
        Line(acq.VoieDateTexte.Nom);
        for (const Tvoie* v : sent) {
            Put(SentUnit(*v, unit));
            text.append(QChar(kTab));
        }
        Line(u"");
        for (const Tvoie* v : sent) {
            Put(v->Signif);
            text.append(QChar(kTab));
        }
        Line(acq.VoieDateTexte.Signif);
    }

    // Whether every sent value goes as it stands: in degrees, or with no
    // angle among the sent channels.
    bool ValuesAsTheyStand() const
    {
        return unit == AngleUnit::Degrees ||
               std::none_of(sent.begin(), sent.end(), [](auto v) { return v->Angulaire; });
    }

    // The rows of values as they stand.
    void CopyDataLines()
    {
        std::vector<vecteur::Rows> columns;
        for (const Tvoie* v : sent)
            columns.push_back(v->Valeur.Read());
        Rows(acq.NbreData, [&](int r, auto& sink) {
            for (const vecteur::Rows& column : columns) {
                const QStringView value = column[r];
                sink.Value(value.utf16(), value.size());
                sink.Char('\t');
            }
            sink.Char('\r');
            sink.Char('\n');
        });
    }

    void AddDataLines()
    {
        Line(acq.Commentaire);
        if (ValuesAsTheyStand())
            CopyDataLines();
        else
            ConvertDataLines();
        AddDateLines();
    }

    // The rows with angles turned into radians.
    void ConvertDataLines()
    {
        for (int r = 0; r < acq.NbreData; ++r) {
            for (const Tvoie* v : sent) {
                try {
                    converted.clear();
                    AppendSentValue(converted, *v, r, unit, rs);
                    Put(QStringView(converted.data(), static_cast<qsizetype>(converted.size())));
                } catch (ConversionError& e) {
                    e.SetDetail(QStringLiteral("donnée n° %1, colonne %2 : en radians, chaque angle doit être un "
                                               "nombre ; l'envoyer en degrés, ou corriger le tableau")
                                    .arg(r + 1)
                                    .arg(v->Nom));
                    throw;
                }
                text.append(QChar(kTab));
            }
            Line(u"");
            if (text.size() > 1 << 16) Flush();
        }
    }

    void AddDateLines()
    {
        text.append(u'&');
        Put(QString::number(acq.NbreData + 1));
        Line(u"VARIAB_TEXTE");
        Line(acq.VoieDateTexte.Nom);
        const vecteur::Rows dates = acq.VoieDateTexte.Valeur.Read();
        Rows(acq.NbreData, [&](int r, auto& sink) {
            const QStringView date = dates[r];
            sink.Value(date.utf16(), date.size());
            sink.Char('\r');
            sink.Char('\n');
        });
    }

    void AddGraph(int horizontal, int vertical, QStringView polaire)
    {
        const Tvoie& h = acq.Voie(horizontal);
        Line(u"&2 NOMX");
        Line(h.Nom);
        Line(h.Nom);
        Line(u"&2 NOMY");
        Line(acq.Voie(vertical).Nom);
        Line(acq.VoieDateTexte.Nom);
        Line(u"&1 ORTHO");
        Line(u"1");
        Line(u"&1 POLAIRE");
        Line(polaire);
    }
    void AddPolarGraph() { AddGraph(acq.iLongitude, acq.iDistance, u"1"); }
    void AddCartesianGraph() { AddGraph(acq.iX, acq.iY, u"0"); }
};

}  // namespace

std::vector<int> SentChannels(const Acquisition& acq)
{
    std::vector<int> sent;
    const auto channels = acq.Channels();
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].Utile) sent.push_back(static_cast<int>(i));
    return sent;
}

QString SentUnit(const Tvoie& v, AngleUnit unit)
{
    // In radians an angle's unit follows the values it labels.
    return v.Angulaire && unit == AngleUnit::Radians ? QStringLiteral("rad") : v.Unite;
}

QString FormatAngle(QStringView value, AngleUnit unit, const RegionalSettings& rs)
{
    std::u16string out;
    AppendAngleValue(out, value, unit, rs);
    return QString::fromStdU16String(out);
}

QString SentValue(const Tvoie& v, int row, AngleUnit unit, const RegionalSettings& rs)
{
    std::u16string value;
    AppendSentValue(value, v, row, unit, rs);
    return QString::fromStdU16String(value);
}

namespace {

// The document, in UTF-16 in b.text, or in UTF-8 in *b.utf8 when set.
void Build(Builder& b)
{
    const Acquisition& acq = b.acq;
    qsizetype rowWidth = 2;
    for (const int i : SentChannels(acq)) {
        const Tvoie& v = acq.Voie(i);
        b.sent.push_back(&v);
        rowWidth += (acq.NbreData > 0 ? v.Valeur[0].size() : 0) + (v.Angulaire ? 16 : 1);
    }
    // About the document's size, from its first row (whose values may be
    // of unusual length: the room grows as they come).
    const qsizetype size = 1024 + (std::min<qsizetype>(rowWidth, 1024) + 16) * acq.NbreData;
    if (b.utf8)
        b.utf8->reserve(size);
    else
        b.text.reserve(size);
    b.AddHeaderLines();
    b.AddDataLines();
    if (acq.AngulaireGlb)
        b.AddPolarGraph();
    else
        b.AddCartesianGraph();
    b.Flush();
}

}  // namespace

QByteArray BuildTransferDocumentUtf8(const Acquisition& acq, AngleUnit unit, const RegionalSettings& rs)
{
    QByteArray utf8;
    Builder b{acq, unit, rs, QString(), {}, {}, &utf8};
    Build(b);
    return utf8;
}

QString BuildTransferDocument(const Acquisition& acq, AngleUnit unit, const RegionalSettings& rs)
{
    Builder b{acq, unit, rs, QString(), {}, {}, nullptr};
    Build(b);
    return b.text;
}

}  // namespace eph
