#include "transfer/document.h"

#include "model/conversion_error.h"
#include "model/fast_paths.h"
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
    // An empty cell is a value missing, in either unit.
    if (unit == AngleUnit::Degrees || value.isEmpty())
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
    // A text of the table (a title, a comment, a name, a unit, a meaning)
    // that a file or a service gave: a line end or a tab in it would break
    // the document's fixed order of lines and columns, and any other control
    // character means nothing there; each becomes a blank.
    void PutText(QStringView s)
    {
        const qsizetype at = text.size();
        text.append(s);
        for (qsizetype i = at; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) text[i] = u' ';
        }
    }
    void TextLine(QStringView s)
    {
        PutText(s);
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
    // Rows 0 to count - 1, each written by row(r, sink) through the sink's
    // Value(s, n), for a value of n characters, and Char(c), for an ASCII
    // character (a tab, a line end).
    template <class Row>
    void Rows(int count, Row&& row)
    {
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

    void AddHeaderLines()
    {
        TextLine(acq.Titre);
        TextLine(acq.Commentaire);
        for (const Tvoie* v : sent) {
            PutText(v->Nom);
            text.append(QChar(kTab));
        }
        Line(acq.VoieDateTexte.Nom);
        for (const Tvoie* v : sent) {
            PutText(SentUnit(*v, unit));
            text.append(QChar(kTab));
        }
        Line(u"");
        for (const Tvoie* v : sent) {
            PutText(v->Signif);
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
        TextLine(acq.Commentaire);
        if (FastPaths() && ValuesAsTheyStand())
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
        TextLine(h.Nom);
        TextLine(h.Nom);
        Line(u"&2 NOMY");
        TextLine(acq.Voie(vertical).Nom);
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

// The document, in b.text.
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
    b.text.reserve(size);
    b.AddHeaderLines();
    b.AddDataLines();
    if (acq.AngulaireGlb)
        b.AddPolarGraph();
    else
        b.AddCartesianGraph();
}

}  // namespace

QString BuildTransferDocument(const Acquisition& acq, AngleUnit unit, const RegionalSettings& rs)
{
    Builder b{acq, unit, rs, QString(), {}, {}};
    Build(b);
    return b.text;
}

}  // namespace eph
