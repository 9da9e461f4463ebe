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
    // `size` more characters at the end of the text, left for the caller to
    // write (the text does not fill them first).
    char16_t* Grow(qsizetype size)
    {
        const qsizetype at = text.size();
        text.resize(at + size);
        return reinterpret_cast<char16_t*>(text.data()) + at;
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
        qsizetype size = 0;
        for (int r = 0; r < acq.NbreData; ++r)
            for (const Tvoie* v : sent)
                size += v->Valeur[r].size();
        size += acq.NbreData * static_cast<qsizetype>(sent.size() + 2);
        char16_t* out = Grow(size);
        for (int r = 0; r < acq.NbreData; ++r) {
            for (const Tvoie* v : sent) {
                const QStringView value = v->Valeur[r];
                out = std::copy_n(value.utf16(), value.size(), out);
                *out++ = kTab;
            }
            *out++ = u'\r';
            *out++ = u'\n';
        }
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
        }
    }

    void AddDateLines()
    {
        text.append(u'&');
        Put(QString::number(acq.NbreData + 1));
        Line(u"VARIAB_TEXTE");
        Line(acq.VoieDateTexte.Nom);
        const vecteur& dates = acq.VoieDateTexte.Valeur;
        qsizetype size = 2 * static_cast<qsizetype>(acq.NbreData);
        for (int r = 0; r < acq.NbreData; ++r)
            size += dates[r].size();
        char16_t* out = Grow(size);
        for (int r = 0; r < acq.NbreData; ++r) {
            const QStringView date = dates[r];
            out = std::copy_n(date.utf16(), date.size(), out);
            *out++ = u'\r';
            *out++ = u'\n';
        }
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

QByteArray BuildTransferDocumentUtf8(const Acquisition& acq, AngleUnit unit, const RegionalSettings& rs)
{
    return BuildTransferDocument(acq, unit, rs).toUtf8();
}

QString BuildTransferDocument(const Acquisition& acq, AngleUnit unit, const RegionalSettings& rs)
{
    Builder b{acq, unit, rs, QString(), {}, {}};
    qsizetype rowWidth = 2;
    for (const int i : SentChannels(acq)) {
        const Tvoie& v = acq.Voie(i);
        b.sent.push_back(&v);
        rowWidth += (acq.NbreData > 0 ? v.Valeur[0].size() : 0) + (v.Angulaire ? 16 : 1);
    }
    b.text.reserve(1024 + (rowWidth + 16) * acq.NbreData);
    b.AddHeaderLines();
    b.AddDataLines();
    if (acq.AngulaireGlb)
        b.AddPolarGraph();
    else
        b.AddCartesianGraph();
    return b.text;
}

}  // namespace eph
