#pragma once
// The in-memory model of one decoded ephemeris table: its channels (one per
// column), their value texts by row, the date-as-text channel, and the
// acquisition fields that the decoder fills and the transfer document reads.
// The main window owns one Acquisition for its whole life; the converter,
// the tests and the benchmarks own theirs.

#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace eph {

// Capacity of the table. Every row index goes through the checked
// accessors of vecteur, and every channel index that comes from the text
// through Acquisition::Voie; loops bounded by these constants index the
// arrays directly. So no input, however long, can reach past these bounds.
inline constexpr int kRowCapacity = 10001;  // rows 0..10000
inline constexpr int kChannelCount = 25;    // channels 0..24
inline constexpr int kHeaderChannels = 24;  // a header fills at most 24

using indiceVecteur = int;

// The value texts of one channel, one per row. They live one after another
// in a single text, each row being a span of it: a table of 10 001 rows
// costs a few allocations rather than one per value, and freeing it is as
// cheap. A value passed on as the table wrote it need not be copied at
// all: once the channel keeps views of the table's text (KeepViewsOf), a
// row set from that text is a span of it, and the channel holds the text
// alive (it is shared, never copied: whoever changes it gets a copy of
// their own). A row written twice keeps its first text in the buffer,
// unused; Clear() drops everything before the next table.
class vecteur {
public:
    // The rows as they stand, read at less cost than one by one: the places
    // are taken once. Valid until the next write or Clear().
    struct Rows;
    Rows Read() const;
    // Row r's text; empty for a row never written. The view lasts until
    // the next write or Clear().
    QStringView operator[](indiceVecteur r) const;
    Q_ALWAYS_INLINE void Set(indiceVecteur r, QStringView text)
    {
        Span& span = Slot(r);
        // A text of this channel already (a date shared by the rows of one
        // day) is shared rather than copied; appending it would also read
        // the buffer while it moves. A view of the table's text is kept
        // as a view.
        const char16_t* data = text.utf16();
        const char16_t* begin = m_text.data();
        const std::less<const char16_t*> before;
        if (!before(data, begin) && before(data, begin + m_text.size())) {
            span = Own(data - begin, text.size());
            return;
        }
        const char16_t* source = Source();
        if (!before(data, source) && !before(source + m_source.size(), data + text.size())) {
            span = InSource(data - source, text.size());
            return;
        }
        const auto start = static_cast<qsizetype>(m_text.size());
        m_text.append(data, static_cast<size_t>(text.size()));
        span = Own(start, text.size());
    }
    // Row r given the text of row `from`, written before it, without a
    // copy: the rows of one day share their date text.
    void Share(indiceVecteur r, indiceVecteur from)
    {
        if (from < 0 || static_cast<size_t>(from) >= m_spans.size()) ThrowOutside(from);
        const Span span = m_spans[static_cast<size_t>(from)];  // before the slot may move them
        Slot(r) = span;
    }
    // Rows set from views of `text` are kept as views of it, which this
    // channel then holds until Clear(). Rows set before stay as they are:
    // views of another text kept before become copies, since that text is
    // let go.
    void KeepViewsOf(const QString& text)
    {
        if (text.constData() != m_source.constData()) CopyViews();
        m_source = text;
    }
    // Row r written by `write(std::u16string& out)`, which appends the
    // value to `out`: a converted value goes straight into the channel's
    // text.
    template <class Writer>
    void Write(indiceVecteur r, Writer&& write)
    {
        Span& span = Slot(r);
        const auto start = static_cast<qsizetype>(m_text.size());
        write(m_text);
        span = Own(start, static_cast<qsizetype>(m_text.size()) - start);
    }
    // Room for the places of `rows` rows, so that a table read row by row
    // does not move them as it grows.
    void Reserve(int rows) { m_spans.reserve(static_cast<size_t>(std::clamp(rows, 0, kRowCapacity))); }
    // Room for `chars` characters of text in all: a table whose size is
    // known ahead grows it once, instead of copying it at each doubling.
    // Room not written is never touched.
    void ReserveText(qsizetype chars) { m_text.reserve(static_cast<size_t>(std::max<qsizetype>(chars, 0))); }
    // Forgets every row and frees the text.
    void Clear();
    static constexpr int size() { return kRowCapacity; }

private:
    // A row's text: `length` characters from `start`, in the channel's own
    // text, or in the table's text it keeps (KeepViewsOf) when `inSource`.
    struct Span {
        quint64 start : 63 = 0;
        quint64 inSource : 1 = 0;
        qsizetype length = 0;
    };
    // A place in a text is never negative, and fits in 63 bits.
    static Span Own(qsizetype at, qsizetype n) { return {static_cast<quint64>(at) & kPlaceBits, 0, n}; }
    static Span InSource(qsizetype at, qsizetype n) { return {static_cast<quint64>(at) & kPlaceBits, 1, n}; }
    static constexpr quint64 kPlaceBits = ~quint64(0) >> 1;
    // Row r's span, the rows before it made empty; the list error when r
    // lies outside the table. Rows come in order: the next one is the
    // quick case.
    Span& Slot(indiceVecteur r)
    {
        if (static_cast<size_t>(r) == m_spans.size() && r < kRowCapacity) return m_spans.emplace_back();
        return SlotElsewhere(r);
    }
    Span& SlotElsewhere(indiceVecteur r);
    void CopyViews();
    [[noreturn]] static void ThrowOutside(indiceVecteur r);
    std::u16string m_text;
    std::vector<Span> m_spans;
    QString m_source;
    const char16_t* Source() const { return reinterpret_cast<const char16_t*>(m_source.constData()); }
};

struct vecteur::Rows {
    const Span* spans = nullptr;
    size_t count = 0;
    const char16_t* text = nullptr;
    const char16_t* source = nullptr;
    // Row r's text, as vecteur[r] gives it, for r from 0 on.
    QStringView operator[](indiceVecteur r) const
    {
        if (static_cast<size_t>(r) >= count) return {};
        const Span& span = spans[static_cast<size_t>(r)];
        return QStringView((span.inSource ? source : text) + span.start, span.length);
    }
};

inline vecteur::Rows vecteur::Read() const { return {m_spans.data(), m_spans.size(), m_text.data(), Source()}; }

inline QStringView vecteur::operator[](indiceVecteur r) const
{
    if (r < 0 || r >= kRowCapacity) ThrowOutside(r);
    return Read()[r];
}

// One channel: a column of the table.
struct Tvoie {
    QString Nom;             // variable name Mesurane shows (t, α, Vmag...)
    QString Unite;           // unit, possibly empty
    QString Signif;          // meaning, a French phrase
    bool Utile = false;      // sent to Mesurane
    bool Angulaire = false;  // angle in degrees, turned into radians in radian mode
    vecteur Valeur;          // one value text per row, as the document carries it

    // Name, unit and meaning empty, not sent, not an angle. Values stay:
    // only rows below NbreData are ever read.
    void Clear();
};

// The document's title for the IMCCE's data, the tables a teacher keeps
// included.
inline constexpr QStringView kImcceTitle =
    u"Données de l'institut de mécanique céleste et de calcul des éphémérides (IMCCE)";

// The acquisition state that the main window holds.
struct Acquisition {
    Acquisition();

    bool AcqFaite = false;        // a usable table is present: the transfer is enabled
    bool DonneesSauvees = false;  // the transfer was carried out at least once in this run
    qint32 NbreVoies = 0;         // channels the header declared
    qint32 NbreData = 0;          // data rows read
    std::array<Tvoie, kChannelCount> Voies;
    Tvoie VoieDateTexte;          // each row's date as text ("25 déc. 2024")
    QString Titre;                // the document's first line: where the data come from
    QString Commentaire;          // body and coordinates, sent with the data
    bool HelioCentrique = false;  // heliocentric coordinates: gives "DISTANCE" its meaning
    bool CentreKnown = false;     // the table said its centre (else HelioCentrique is a default)
    bool AngulaireGlb = false;    // the document suggests the polar graph, else the orthonormal one
    qint32 iDistance = 0;         // radial axis of the polar graph
    qint32 iX = 0;                // horizontal axis of the orthonormal graph
    qint32 iY = 0;                // vertical axis of the orthonormal graph
    qint32 iLongitude = 0;        // angular axis of the polar graph: longitude or right ascension

    // The defaults every analysis starts from, with empty date texts.
    // DonneesSauvees is left alone: it records that a transfer was made at
    // least once in this run.
    void ResetForAnalysis();
    // Empties the 25 channels (names, units, meanings, flags); their values
    // stay.
    void ClearChannels();
    // Values kept as views of the text they were read from become copies
    // of their own, and the text is let go: "RàZ" empties the pane but
    // leaves the table to send, whose 10 001 rows need not hold on to a
    // paste of 50 MB.
    void KeepOwnValues();
    // Channel i: throws the list error when it lies outside the table (an
    // index that came from the text may).
    Tvoie& Voie(int i);
    const Tvoie& Voie(int i) const;
    // The channels the header declared, in order (never more than the
    // table holds).
    std::span<Tvoie> Channels();
    std::span<const Tvoie> Channels() const;
};

}  // namespace eph
