#include "decode/vocabulary.h"
#include "test_support.h"

#include <vector>

using namespace eph;

namespace {

struct Heading {
    const char* nom;
    const char* unite;
};

// Fills channels 0.. with the headings, as a header reader would, and runs
// the vocabulary.
Acquisition Identify(const std::vector<Heading>& headings, bool helio = true, bool centreKnown = true)
{
    Acquisition acq;
    acq.ResetForAnalysis();
    acq.HelioCentrique = helio;
    acq.CentreKnown = centreKnown;
    acq.NbreVoies = static_cast<int>(headings.size());
    for (size_t i = 0; i < headings.size(); ++i) {
        acq.Voies[i].Nom = QString::fromUtf8(headings[i].nom);
        acq.Voies[i].Unite = QString::fromUtf8(headings[i].unite);
    }
    IdentifyColumns(acq);
    return acq;
}

TEST(IdentifyColumnsTest, NamesEachKnownHeading)
{
    struct Case {
        Heading in;
        const char* nom;
        const char* unite;
        const char* signif;  // nullptr: not sent, meaning left empty
        bool angulaire;
    };
    const Case cases[] = {
        {{"Date", "undefined"}, "t", "jour", "durée en jours depuis le premier point", false},
        {{"date", ""}, "t", "jour", "durée en jours depuis le premier point", false},
        {{"dg", "au"}, "Dg", "ua", "Distance géocentrique", false},
        {{"DG", "au"}, "Dg", "ua", "Distance géocentrique", false},
        {{"Dgeo", "au"}, "Dgeo", "ua", "Distance géocentrique", false},
        {{"Dhelio", "au"}, "Dhelio", "ua", "Distance héliocentrique", false},
        {{"Dobs", "au"}, "d", "ua", "Distance entre le centre de l’astre et l’observateur", false},
        {{"px", "au"}, "x", "ua", "position cartésienne", false},
        {{"Y", "au"}, "y", "ua", "position cartésienne", false},
        {{"PZ", "au"}, "z", "ua", "position cartésienne", false},
        {{"Elong.", "deg"}, "Elong", "°", "Elongation (angle entre les directions Terre/corps et Terre/Soleil)", false},
        {{"long", "deg"}, "λ", "°", "Longitude", true},
        {{"λ", "deg"}, "λ", "°", "Longitude", true},
        {{"UTC", "h:m:s"}, "UTC", "jour", "Temps universel coordonné (heure en fraction de jour)", false},
        {{"utc", ""}, "UTC", "jour", "Temps universel coordonné (heure en fraction de jour)", false},
        {{"T-L", "s"},
         "TL",
         "jour",
         "Temps mis par la lumière pour parcourir la distance séparant l’astre de l’observateur",
         false},
        {{"h", "deg"}, "h", "°", "Hauteur compté de 0 à 90° à partir de l'horizon", false},
        {{"H", "deg"}, "H", "°", "Angle horaire", false},
        {{"Az", "deg"}, "Az", "°", "azimut compté de 0 à 360° à partir du nord", false},
        {{"Lat", "deg"}, "β", "°", "Latitude", true},
        {{"β", "deg"}, "β", "°", "Latitude", true},
        {{"Phase", "deg"}, "Phase", "°", "angle de phase en degré", false},
        {{"DEC", "deg"}, "δ", "°", "Déclinaison", true},
        {{"δ", ""}, "δ", "", "Déclinaison", true},
        {{"RA", "h"}, "α", "h", "ascension droite", true},
        {{"α", "deg"}, "α", "°", "ascension droite", true},
        {{"mv", ""}, "Vmag", "", "magnitude visuelle apparente", false},
        {{"V Mag", ""}, "V Mag", "", nullptr, false},
        {{"Distance", "au"}, "r", "ua", "distance au soleil en unité astronomique", false},
        // French headings, as teachers write them, any case, accents or not
        {{"Ascension droite", "h"}, "α", "h", "ascension droite", true},
        {{"ASCENSION  DROITE", "deg"}, "α", "°", "ascension droite", true},
        {{"AD", "h"}, "α", "h", "ascension droite", true},
        {{"Déclinaison", "deg"}, "δ", "°", "Déclinaison", true},
        {{"declinaison", ""}, "δ", "", "Déclinaison", true},
        {{"Longitude", "deg"}, "λ", "°", "Longitude", true},
        {{"LATITUDE", "deg"}, "β", "°", "Latitude", true},
        {{"Magnitude", "mag"}, "Vmag", "mag", "magnitude visuelle apparente", false},
        {{"Élongation", "deg"},
         "Elong",
         "°",
         "Elongation (angle entre les directions Terre/corps et Terre/Soleil)",
         false},
        {{"elongation", ""}, "Elong", "", "Elongation (angle entre les directions Terre/corps et Terre/Soleil)", false},
        {{"Heure", ""}, "UTC", "jour", "Temps universel coordonné (heure en fraction de jour)", false},
        {{"phase", "deg"}, "Phase", "°", "angle de phase en degré", false},
        {{"Ascension", "h"}, "Ascension", "h", nullptr, false},
        // excluded headings are never sent
        {{"ΔT", "s"}, "ΔT", "s", nullptr, false},
        {{"Dist-dot", "km/s"}, "Dist-dot", "km/s", nullptr, false},
        {{"TT - UTC", "s"}, "TT - UTC", "s", nullptr, false},
        {{"tt", "s"}, "tt", "s", nullptr, false},
        {{"VR", ""}, "VR", "", nullptr, false},
        {{"RV", "km/s"}, "vr", "km/s", "vitesse radiale : variation de la distance à l’observateur", false},
        {{"vx", "au/d"}, "vx", "ua/j", "vitesse cartésienne", false},
        {{"VZ", "km/s"}, "vz", "km/s", "vitesse cartésienne", false},
        {{"hEcl-Lon", "deg"}, "λh", "°", "longitude écliptique héliocentrique", true},
        {{"Tru_Anom", "deg"}, "ν", "°", "anomalie vraie", true},
        {{"Illu%", "%"}, "Illu", "%", "fraction éclairée du disque", false},
        {{"1-way_down_LT", "min"},
         "TL",
         "min",
         "Temps mis par la lumière pour parcourir la distance séparant l’astre de l’observateur",
         false},
        {{"LT", "h"}, "LT", "h", nullptr, false},  // a table's LT may be a local time
        {{"TSL", "h"}, "TSL", "h", nullptr, false},
        // unknown headings keep their texts; units are rewritten only whole
        {{"t", "deg."}, "t", "deg.", nullptr, false},
        {{"RA ", "deg"}, "RA ", "°", nullptr, false},
        {{"Mag", "Au"}, "Mag", "ua", nullptr, false},
        // units are one whatever their letter case
        {{"DEC", "Deg"}, "δ", "°", "Déclinaison", true},
        {{"Distance", "AU"}, "r", "ua", "distance au soleil en unité astronomique", false},
        {{"PHASE", "DEG"}, "Phase", "°", "angle de phase en degré", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.nom);
        const Acquisition acq = Identify({c.in});
        const Tvoie& v = acq.Voies[0];
        EXPECT_EQ(v.Nom, QString::fromUtf8(c.nom));
        EXPECT_EQ(v.Unite, QString::fromUtf8(c.unite));
        EXPECT_EQ(v.Signif, c.signif ? QString::fromUtf8(c.signif) : QString());
        EXPECT_EQ(v.Utile, c.signif != nullptr);
        EXPECT_EQ(v.Angulaire, c.angulaire);
    }
}

TEST(IdentifyColumnsTest, DistanceMeaningFollowsTheCoordinateCentre)
{
    EXPECT_EQ(Identify({{"Distance", "au"}}, false).Voies[0].Signif, u"distance à la terre en unité astronomique");
    EXPECT_EQ(Identify({{"Distance", "au"}}, true).Voies[0].Signif, u"distance au soleil en unité astronomique");
    // a spreadsheet, a tab table: no centre said, no centre guessed
    EXPECT_EQ(Identify({{"Distance", "au"}}, true, false).Voies[0].Signif, u"distance en unité astronomique");
}

TEST(IdentifyColumnsTest, RecordsTheGraphAxes)
{
    // RA and DEC without a distance: no polar graph, whose radius would be
    // whatever channel stands at its default place (here the magnitude);
    // the first sent channel against t instead.
    Acquisition acq = Identify({{"Date", ""}, {"DEC", "deg"}, {"RA", "deg"}, {"Mv", ""}});
    EXPECT_FALSE(acq.AngulaireGlb);
    EXPECT_EQ(acq.iX, 0);
    EXPECT_EQ(acq.iY, 1);
    // With one, the polar graph of the distance by right ascension.
    acq = Identify({{"Date", ""}, {"DEC", "deg"}, {"RA", "deg"}, {"Dobs", "au"}});
    EXPECT_TRUE(acq.AngulaireGlb);
    EXPECT_EQ(acq.iLongitude, 2);
    EXPECT_EQ(acq.iDistance, 3);

    // Two distance-like columns: the later one wins.
    acq = Identify({{"Date", ""}, {"Dobs", "au"}, {"Distance", "au"}, {"Long", "deg"}});
    EXPECT_EQ(acq.iDistance, 2);
    EXPECT_EQ(acq.iLongitude, 3);

    // A cartesian table gets the graph of y against x.
    acq = Identify({{"Date", ""}, {"Z", "au"}, {"Y", "au"}, {"X", "au"}});
    EXPECT_EQ(acq.iX, 3);
    EXPECT_EQ(acq.iY, 2);
    EXPECT_EQ(acq.iLongitude, 2);
    EXPECT_EQ(acq.iDistance, 3);
    EXPECT_FALSE(acq.AngulaireGlb);

    // ... but not when it also has a right ascension or a longitude, and a
    // distance for the polar graph.
    EXPECT_TRUE(Identify({{"X", "au"}, {"Y", "au"}, {"RA", "h"}, {"Dobs", "au"}}).AngulaireGlb);
    EXPECT_TRUE(Identify({{"X", "au"}, {"Y", "au"}, {"Long", "deg"}, {"Distance", "au"}}).AngulaireGlb);
    EXPECT_FALSE(Identify({{"X", "au"}, {"Y", "au"}, {"RA", "h"}}).AngulaireGlb);

    // Without a longitude, no channel is drawn as an angle it is not: the
    // first sent channel against t, or against the first one without t.
    // Unknown columns are not sent, so never drawn.
    struct Case {
        const char* name;
        std::vector<Heading> headings;
        int x, y;
    };
    const Case cases[] = {
        {"hour angle", {{"Date", ""}, {"hourAngle", "h:m:s"}, {"DEC", "deg"}, {"Mv", ""}}, 0, 2},
        {"t and one more", {{"Date", ""}, {"Mv", ""}}, 0, 1},
        {"t after the others", {{"Phase", "deg"}, {"Target", ""}, {"Mv", ""}, {"Date", ""}}, 3, 0},
        {"no t", {{"X", "au"}, {"Dobs", "au"}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        acq = Identify(c.headings);
        EXPECT_FALSE(acq.AngulaireGlb);
        EXPECT_EQ(acq.iX, c.x);
        EXPECT_EQ(acq.iY, c.y);
    }
    // A single sent channel gives no graph of its own: the defaults stay.
    acq = Identify({{"Mv", ""}, {"Target", ""}});
    EXPECT_TRUE(acq.AngulaireGlb);
    EXPECT_EQ(acq.iX, 2);
    EXPECT_EQ(acq.iY, 3);
}

TEST(IdentifyColumnsTest, LeavesChannelsBeyondTheHeadingsAlone)
{
    Acquisition acq;
    acq.ResetForAnalysis();
    acq.NbreVoies = 1;
    acq.Voies[0].Nom = QStringLiteral("RA");
    acq.Voies[1].Nom = QStringLiteral("DEC");
    acq.Voies[1].Unite = QStringLiteral("deg");
    IdentifyColumns(acq);
    EXPECT_EQ(acq.Voies[0].Nom, u"α");
    EXPECT_EQ(acq.Voies[1].Nom, u"DEC");
    EXPECT_EQ(acq.Voies[1].Unite, u"deg");
    EXPECT_FALSE(acq.Voies[1].Utile);
}

}  // namespace

namespace {

// How a column is read, by its heading in a table or by the name the
// vocabulary gives it: both ask the same rows.
TEST(ValueFormTest, HeadingsAndTheirNamesGiveTheSameForm)
{
    struct Case {
        const char* heading;
        const char* name;  // what the vocabulary calls it
        ValueForm form;
    };
    const Case cases[] = {
        {"Date", "t", ValueForm::Date},
        {"UTC", "utc", ValueForm::Time},
        {"RA", "α", ValueForm::Hours},
        {"DEC", "δ", ValueForm::Degrees},
        {"Long", "λ", ValueForm::Degrees},
        {"Lat", "β", ValueForm::Degrees},
        {"Dobs", "d", ValueForm::Number},
        {"Mv", "Vmag", ValueForm::Number},
        {"px", "x", ValueForm::Number},
        {"Inconnue", "T", ValueForm::Number},
        {"Heure", "Heure", ValueForm::Time},
        {"Ascension droite", "α", ValueForm::Hours},
        {"Déclinaison", "δ", ValueForm::Degrees},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        EXPECT_EQ(FormOf(QString::fromUtf8(c.heading)), c.form);
        EXPECT_EQ(FormOf(QString::fromUtf8(c.name)), c.form);
    }
    // And the names the vocabulary gives are those the form was asked of.
    const Acquisition acq = Identify({{"Date", ""}, {"RA", "h:m:s"}, {"DEC", "deg"}, {"UTC", ""}});
    EXPECT_EQ(FormOf(acq.Voies[0].Nom), ValueForm::Date);
    EXPECT_EQ(FormOf(acq.Voies[1].Nom), ValueForm::Hours);
    EXPECT_EQ(FormOf(acq.Voies[2].Nom), ValueForm::Degrees);
    EXPECT_EQ(FormOf(acq.Voies[3].Nom), ValueForm::Time);
}

// Each service's headings stand for the vocabulary's, letter case aside,
// and only for that service: Horizons' X is a position, Miriade's is not a
// heading it writes.
TEST(VocabularyTest, ServicesHeadingsStandForTheVocabularys)
{
    struct Case {
        ServiceVocabulary service;
        const char* heading;
        const char* vocabulary;
    };
    const Case cases[] = {
        {ServiceVocabulary::Horizons, "delta", "Dobs"},
        {ServiceVocabulary::Horizons, "APMAG", "VMag"},
        {ServiceVocabulary::Horizons, "X", "px"},
        {ServiceVocabulary::MiriadeText, "X", ""},
        {ServiceVocabulary::MiriadeText, "R.A.", "RA"},
        {ServiceVocabulary::VoTableUcd, "pos.eq.ra", "RA"},
        {ServiceVocabulary::VoTableUcd, "phys.distance", ""},
        {ServiceVocabulary::VoTableDistance, "Distance to observer", "Dobs"},
        {ServiceVocabulary::VoTableDistance, "delta", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        EXPECT_EQ(VocabularyHeading(c.service, QString::fromUtf8(c.heading)), QString::fromUtf8(c.vocabulary));
    }
}

}  // namespace

TEST(IdentifyColumnsTest, EverySentChannelHasANameOfItsOwn)
{
    // "Magnitude" and "Mv" are both Vmag; a third Vmag and a column already
    // named Vmag_2 push the names further on. Columns not sent keep theirs.
    Acquisition acq = Identify({{"Date", ""},
                                {"Magnitude", ""},
                                {"Mv", ""},
                                {"Target", ""},
                                {"Target", ""},
                                {"Vmag_2", ""},
                                {"VMAG", ""}});
    acq.Voies[5].Utile = true;  // as if the vocabulary knew it
    const QStringList notes = NameEachChannelOnce(
        acq, {"colonne 1 (Date)", "colonne 2 (Magnitude)", "colonne 3 (Mv)", "colonne 4 (Target)",
              "colonne 5 (Target)", "colonne 6 (Vmag_2)", "colonne 7 (VMAG)"});
    QStringList names;
    for (const Tvoie& v : acq.Channels())
        names << v.Nom;
    EXPECT_EQ(names, QStringList({"t", "Vmag", "Vmag_2", "Target", "Target", "Vmag_2_2", "Vmag_3"}));
    EXPECT_EQ(notes, QStringList({"deux colonnes sont nommées Vmag : la colonne 3 (Mv) est envoyée sous le nom Vmag_2",
                                  "deux colonnes sont nommées Vmag_2 : la colonne 6 (Vmag_2) est envoyée sous le "
                                  "nom Vmag_2_2",
                                  "deux colonnes sont nommées Vmag : la colonne 7 (VMAG) est envoyée sous le nom "
                                  "Vmag_3"}));
}
