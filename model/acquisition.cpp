#include "model/acquisition.h"

#include <algorithm>

#include "model/conversion_error.h"

#include <utility>

namespace eph {

vecteur::vecteur() : m_rows(std::make_unique<std::array<QString, kRowCapacity>>()) {}

QString& vecteur::operator[](indiceVecteur r)
{
    if (r < 0 || r >= kRowCapacity) throw ConversionError(ListIndexMessage(r));
    return (*m_rows)[static_cast<size_t>(r)];
}

const QString& vecteur::operator[](indiceVecteur r) const
{
    if (r < 0 || r >= kRowCapacity) throw ConversionError(ListIndexMessage(r));
    return (*m_rows)[static_cast<size_t>(r)];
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
    VoieDateTexte.Nom = QStringLiteral("Date");
    VoieDateTexte.Signif = QStringLiteral("Date sous forme de texte");
}

void Acquisition::ResetForAnalysis()
{
    iX = 2;
    iY = 3;
    iLongitude = 2;
    iDistance = 3;
    Commentaire.clear();
    HelioCentrique = true;
    AngulaireGlb = true;
    NbreData = 0;
    NbreVoies = 0;
    AcqFaite = false;
    // A table without a date column must not send the dates of the table
    // analysed before it.
    for (int r = 0; r < kRowCapacity; ++r)
        VoieDateTexte.Valeur[r].clear();
}

void Acquisition::ClearChannels()
{
    for (Tvoie& v : Voies)
        v.Clear();
}

Tvoie& Acquisition::Voie(int i) { return const_cast<Tvoie&>(std::as_const(*this).Voie(i)); }

const Tvoie& Acquisition::Voie(int i) const
{
    if (i < 0 || i >= kChannelCount) throw ConversionError(ListIndexMessage(i));
    return Voies[static_cast<size_t>(i)];
}

std::span<Tvoie> Acquisition::Channels()
{
    return std::span<Tvoie>(Voies).first(static_cast<size_t>(std::clamp(NbreVoies, 0, kChannelCount)));
}

std::span<const Tvoie> Acquisition::Channels() const
{
    return std::span<const Tvoie>(Voies).first(static_cast<size_t>(std::clamp(NbreVoies, 0, kChannelCount)));
}

}  // namespace eph
