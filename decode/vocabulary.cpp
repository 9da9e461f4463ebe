#include "decode/vocabulary.h"

#include "model/conversions.h"

#include <initializer_list>

namespace eph {

namespace {

// What a rule does beyond setting the meaning and marking the channel sent.
using Effect = void (*)(Tvoie& v, Acquisition& acq, int i, const QString& U);

struct Rule {
    std::initializer_list<const char16_t*> upper;  // U equals one of these
    const char16_t* nom;                           // or Nom equals this (exact case)
    const char16_t* signif;
    Effect effect;
};

void None(Tvoie&, Acquisition&, int, const QString&) {}

// The rules are tried in this order and every rule that holds applies.
// A rule's test on Nom sees the names given by the rules above it.
const Rule kRules[] = {
    {{u"DATE"}, nullptr, u"durée en jours depuis le premier point",
     [](Tvoie& v, Acquisition&, int, const QString&) { v.Nom = QStringLiteral("t"); v.Unite = QStringLiteral("jour"); }},
    {{u"DG", u"DGEO"}, nullptr, u"Distance géocentrique", None},
    {{u"DH", u"DHELIO"}, nullptr, u"Distance héliocentrique", None},
    {{u"DOBS"}, nullptr, u"Distance entre le centre de l’astre et l’observateur",
     [](Tvoie& v, Acquisition& acq, int i, const QString&) { v.Nom = QStringLiteral("d"); acq.iDistance = i; }},
    {{u"X", u"Y", u"Z", u"PX", u"PY", u"PZ"}, nullptr, u"position cartésienne",
     [](Tvoie& v, Acquisition& acq, int i, const QString& U) {
         const QStringView axis = QStringView(U).right(1);
         if (axis == u"X") { acq.iX = i; v.Nom = QStringLiteral("x"); }
         if (axis == u"Y") { acq.iY = i; v.Nom = QStringLiteral("y"); }
         if (axis == u"Z") v.Nom = QStringLiteral("z");
         v.Angulaire = false;
     }},
    {{u"ELONG", u"ELONG."}, nullptr, u"Elongation (angle entre les directions Terre/corps et Terre/Soleil)",
     [](Tvoie& v, Acquisition&, int, const QString&) { v.Nom = QStringLiteral("Elong"); }},
    {{u"LONG"}, u"λ", u"Longitude",
     [](Tvoie& v, Acquisition& acq, int i, const QString&) { v.Angulaire = true; acq.iLongitude = i; v.Nom = QStringLiteral("λ"); }},
    {{u"UTC"}, nullptr, u"Temps universel coordonné (heure en fraction de jour)",
     [](Tvoie& v, Acquisition&, int, const QString&) { v.Unite = QStringLiteral("jour"); }},
    {{u"T-L"}, nullptr, u"Temps mis par la lumière pour parcourir la distance séparant l’astre de l’observateur",
     [](Tvoie& v, Acquisition&, int, const QString&) { v.Unite = QStringLiteral("jour"); v.Nom = QStringLiteral("TL"); }},
    {{}, u"h", u"Hauteur compté de 0 à 90° à partir de l'horizon", None},
    {{}, u"H", u"Angle horaire", None},
    {{u"AZ"}, nullptr, u"azimut compté de 0 à 360° à partir du nord", None},
    {{u"LAT"}, u"β", u"Latitude",
     [](Tvoie& v, Acquisition&, int, const QString&) { v.Angulaire = true; v.Nom = QStringLiteral("β"); }},
    {{u"PHASE"}, nullptr, u"angle de phase en degré", None},
    {{u"DEC"}, u"δ", u"Déclinaison",
     [](Tvoie& v, Acquisition& acq, int, const QString&) { v.Angulaire = true; acq.AngulaireGlb = true; v.Nom = QStringLiteral("δ"); }},
    {{u"RA"}, u"α", u"ascension droite",
     [](Tvoie& v, Acquisition& acq, int i, const QString&) {
         v.Angulaire = true;
         acq.AngulaireGlb = true;
         acq.iLongitude = i;
         v.Nom = QStringLiteral("α");
     }},
    {{u"MV", u"VMAG"}, nullptr, u"magnitude visuelle apparente",
     [](Tvoie& v, Acquisition&, int, const QString&) { v.Nom = QStringLiteral("Vmag"); }},
    {{u"DISTANCE"}, nullptr, u"distance à la terre en unité astronomique",
     [](Tvoie& v, Acquisition& acq, int i, const QString&) {
         if (acq.HelioCentrique) v.Signif = QStringLiteral("distance au soleil en unité astronomique");
         v.Nom = QStringLiteral("r");
         acq.iDistance = i;
     }},
};

// Headings that are never sent.
const char16_t* const kExcluded[] = {u"DIST-DOT", u"TT", u"VR", u"RV", u"TSL", u"TT - UTC"};

bool Holds(const Rule& rule, const QString& U, const QString& nom)
{
    for (const char16_t* u : rule.upper)
        if (U == QStringView(u)) return true;
    return rule.nom && nom == QStringView(rule.nom);
}

}  // namespace

void IdentifyColumns(Acquisition& acq)
{
    const int count = std::min<int>(acq.NbreVoies, kNbreVoiesTable);
    for (int i = 0; i < count; ++i) {
        Tvoie& v = acq.Voie(i);
        if (v.Unite == u"deg") v.Unite = QStringLiteral("°");
        if (v.Unite == u"au") v.Unite = QStringLiteral("ua");
        if (v.Unite == u"undefined") v.Unite.clear();

        const QString U = UpperCase(v.Nom);
        v.Utile = false;
        bool excluded = v.Nom.contains(u'Δ');
        for (const char16_t* e : kExcluded)
            excluded = excluded || U == QStringView(e);
        if (excluded) continue;

        for (const Rule& rule : kRules) {
            if (!Holds(rule, U, v.Nom)) continue;
            v.Signif = QString::fromUtf16(rule.signif);
            rule.effect(v, acq, i, U);
            v.Utile = true;
        }
    }

    // A cartesian table (x and y, without right ascension or longitude) is
    // sent with the graph of y against x rather than a polar graph of two
    // unrelated channels.
    bool x = false, y = false, angular = false;
    for (int i = 0; i < count; ++i) {
        const Tvoie& v = acq.Voie(i);
        if (!v.Utile) continue;
        x = x || v.Nom == u"x";
        y = y || v.Nom == u"y";
        angular = angular || v.Nom == u"α" || v.Nom == u"λ";
    }
    if (x && y && !angular) acq.AngulaireGlb = false;
}

}  // namespace eph
