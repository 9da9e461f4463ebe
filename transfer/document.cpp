#include "transfer/document.h"

#include "model/conversion_error.h"
#include "model/parsers.h"
#include "model/real_format.h"

#include <algorithm>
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

// Row `row` of a sent channel, appended to `out`.
void AppendSentValue(std::u16string& out, const Tvoie& v, int row, AngleUnit unit, const RegionalSettings& rs)
{
    if (v.Angulaire) return AppendAngleValue(out, v.Valeur[row], unit, rs);
    const QStringView value = v.Valeur[row];
    out.append(value.utf16(), static_cast<size_t>(value.size()));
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
        if (!utf8) return;
        utf8->append(text.toUtf8());
        text.resize(0);  // keeps its storage for the next rows
    }
    // Rows 0 to count - 1, each of size(r) characters, written by
    // write(r, out): the text grows once for a batch of them, and they are
    // copied without a check each.
    template <class Size, class Write>
    void Rows(int count, Size&& size, Write&& write)
    {
        const int batch = utf8 ? 256 : std::max(count, 1);
        for (int first = 0; first < count; first += batch) {
            const int end = std::min(count, first + batch);
            qsizetype units = 0;
            for (int r = first; r < end; ++r)
                units += size(r);
            char16_t* out = Grow(units);
            for (int r = first; r < end; ++r)
                write(r, out);
            Flush();
        }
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

    // The rows of values as they stand: their size is known beforehand, so
    // the text grows once and the values are copied without a check each.
    void CopyDataLines()
    {
        const auto separators = static_cast<qsizetype>(sent.size() + 2);
        Rows(
            acq.NbreData,
            [&](int r) {
                qsizetype size = separators;
                for (const Tvoie* v : sent)
                    size += v->Valeur[r].size();
                return size;
            },
            [&](int r, char16_t*& out) {
                for (const Tvoie* v : sent) {
                    const QStringView value = v->Valeur[r];
                    out = std::copy_n(value.utf16(), value.size(), out);
                    *out++ = kTab;
                }
                *out++ = u'\r';
                *out++ = u'\n';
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
        const vecteur& dates = acq.VoieDateTexte.Valeur;
        Rows(
            acq.NbreData, [&](int r) { return dates[r].size() + 2; },
            [&](int r, char16_t*& out) {
                const QStringView date = dates[r];
                out = std::copy_n(date.utf16(), date.size(), out);
                *out++ = u'\r';
                *out++ = u'\n';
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
