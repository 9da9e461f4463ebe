/*
 * Manages where row texts are stored and how table state is reset between analyses. Each row is a
 * span of offsets into its channel's buffer or into a shared source text, so letting go of that
 * source first means copying the spans that use it.
 */
#include "model/acquisition.h"

#include <algorithm>

#include "model/conversion_error.h"

#include <utility>

namespace eph {

void vecteur::ThrowOutside(indiceVecteur r) { throw ConversionError(ListIndexMessage(r)); }

// Takes any row but the next in order. With 3 spans, r = 5 resizes to 6 and rows 3 and 4 read as
// empty.
vecteur::Span& vecteur::SlotElsewhere(indiceVecteur r)
{
    if (r < 0 || r >= kRowCapacity) ThrowOutside(r);
    if (static_cast<size_t>(r) >= m_spans.size()) m_spans.resize(static_cast<size_t>(r) + 1);
    return m_spans[static_cast<size_t>(r)];
}

void vecteur::CopyViews()
{
    for (Span& span : m_spans) {
        if (!span.inSource) continue;
        const auto at = static_cast<qsizetype>(m_text.size());
        // Appending may move the buffer, but finished spans hold offsets, not pointers, so they
        // stay valid.
        m_text.append(Source() + span.start, static_cast<size_t>(span.length));
        span = Own(at, span.length);
    }
}

void vecteur::Clear()
{
    m_text = std::u16string();
    m_spans = std::vector<Span>();
    // Runs once the spans are gone, so CopyViews finds nothing to copy.
    KeepViewsOf(QString());
}

void Tvoie::Clear()
{
    Nom.clear();
    Unite.clear();
    Signif.clear();
    Utile = false;
    Angulaire = false;
}

Acquisition::Acquisition()
{
    Titre = kImcceTitle.toString();
    VoieDateTexte.Nom = QStringLiteral("Date");
    VoieDateTexte.Signif = QStringLiteral("Date sous forme de texte");
}

void Acquisition::ResetForAnalysis()
{
    iX = 2;
    iY = 3;
    iLongitude = 2;
    iDistance = 3;
    Titre = kImcceTitle.toString();
    Commentaire.clear();
    HelioCentrique = true;
    CentreKnown = false;
    AngulaireGlb = true;
    NbreData = 0;
    NbreVoies = 0;
    AcqFaite = false;
    // A table without a date column must not send the dates of the table
    // analysed before it; and the values of the table before are no use to
    // the next.
    VoieDateTexte.Valeur.Clear();
    // Walks the whole array because NbreVoies is already 0 and Channels() would be empty.
    for (Tvoie& v : Voies)
        v.Valeur.Clear();
}

void Acquisition::ClearChannels()
{
    for (Tvoie& v : Voies)
        v.Clear();
}

void Acquisition::KeepOwnValues()
{
    VoieDateTexte.Valeur.KeepViewsOf(QString());
    for (Tvoie& v : Voies)
        v.Valeur.KeepViewsOf(QString());
}

Tvoie& Acquisition::Voie(int i) { return const_cast<Tvoie&>(std::as_const(*this).Voie(i)); }

const Tvoie& Acquisition::Voie(int i) const
{
    if (i < 0 || i >= kChannelCount) throw ConversionError(ListIndexMessage(i));
    return Voies[static_cast<size_t>(i)];
}

std::span<Tvoie> Acquisition::Channels()
{
    // The clamp keeps first() within the array: 30 gives 25 channels, -1 gives none.
    return std::span<Tvoie>(Voies).first(static_cast<size_t>(std::clamp(NbreVoies, 0, kChannelCount)));
}

std::span<const Tvoie> Acquisition::Channels() const
{
    return std::span<const Tvoie>(Voies).first(static_cast<size_t>(std::clamp(NbreVoies, 0, kChannelCount)));
}

}  // namespace eph
