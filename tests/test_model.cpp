#include "model/acquisition.h"
#include "model/conversion_error.h"
#include "model/regional_settings.h"
#include "model/text_helpers.h"
#include "test_support.h"

using namespace eph;

namespace {

TEST(AcquisitionTest, StartsWithNoChannelInUse)
{
    const Acquisition acq;
    EXPECT_FALSE(acq.AcqFaite);
    EXPECT_FALSE(acq.DonneesSauvees);
    EXPECT_EQ(acq.NbreVoies, 0);
    EXPECT_EQ(acq.NbreData, 0);
    EXPECT_EQ(acq.VoieDateTexte.Nom, u"Date");
    EXPECT_EQ(acq.VoieDateTexte.Signif, u"Date sous forme de texte");
    EXPECT_TRUE(acq.VoieDateTexte.Unite.isEmpty());
    EXPECT_TRUE(acq.Commentaire.isEmpty());
    EXPECT_FALSE(acq.HelioCentrique);
    EXPECT_FALSE(acq.AngulaireGlb);
    EXPECT_EQ(acq.iDistance, 0);
    EXPECT_EQ(acq.iX, 0);
    EXPECT_EQ(acq.iY, 0);
    EXPECT_EQ(acq.iLongitude, 0);
    ASSERT_EQ(acq.Voies.size(), 25u);
    for (const Tvoie& v : acq.Voies) {
        EXPECT_TRUE(v.Nom.isEmpty());
        EXPECT_FALSE(v.Utile);
        EXPECT_FALSE(v.Angulaire);
        EXPECT_TRUE(v.Valeur[0].isEmpty());
        EXPECT_TRUE(v.Valeur[10000].isEmpty());
    }
}

TEST(AcquisitionTest, ResetGivesTheAnalysisDefaultsAndKeepsDonneesSauvees)
{
    Acquisition acq;
    acq.DonneesSauvees = true;
    acq.AcqFaite = true;
    acq.NbreVoies = 4;
    acq.NbreData = 12;
    acq.Commentaire = QStringLiteral("Mars");
    acq.HelioCentrique = false;
    acq.AngulaireGlb = false;
    acq.iX = acq.iY = acq.iLongitude = acq.iDistance = 7;
    for (int run = 0; run < 2; ++run) {
        acq.ResetForAnalysis();
        EXPECT_EQ(acq.iX, 2);
        EXPECT_EQ(acq.iY, 3);
        EXPECT_EQ(acq.iLongitude, 2);
        EXPECT_EQ(acq.iDistance, 3);
        EXPECT_TRUE(acq.Commentaire.isEmpty());
        EXPECT_TRUE(acq.HelioCentrique);
        EXPECT_TRUE(acq.AngulaireGlb);
        EXPECT_EQ(acq.NbreData, 0);
        EXPECT_EQ(acq.NbreVoies, 0);
        EXPECT_FALSE(acq.AcqFaite);
        EXPECT_TRUE(acq.DonneesSauvees);
    }
}

TEST(AcquisitionTest, ClearingEmptiesEveryChannelButNotTheDates)
{
    Acquisition acq;
    for (Tvoie& v : acq.Voies) {
        v.Nom = v.Unite = v.Signif = QStringLiteral("x");
        v.Utile = v.Angulaire = true;
    }
    acq.ClearChannels();
    for (const Tvoie& v : acq.Voies) {
        EXPECT_TRUE(v.Nom.isEmpty() && v.Unite.isEmpty() && v.Signif.isEmpty());
        EXPECT_FALSE(v.Utile || v.Angulaire);
    }
    EXPECT_EQ(acq.VoieDateTexte.Nom, u"Date");
}

TEST(AcquisitionTest, NothingReachesPastTheTable)
{
    Acquisition acq;
    acq.Voie(24).Valeur.Set(kRowCapacity - 1, QStringLiteral("last"));
    EXPECT_EQ(acq.Voies[24].Valeur[10000], u"last");
    EXPECT_CONVERSION_ERROR(acq.Voie(25), "Index de liste hors limites (25)");
    EXPECT_CONVERSION_ERROR(acq.Voie(-1), "Index de liste hors limites (-1)");
    EXPECT_CONVERSION_ERROR(acq.Voies[0].Valeur.Set(10001, u"x"), "Index de liste hors limites (10001)");
    EXPECT_CONVERSION_ERROR(acq.VoieDateTexte.Valeur.Set(-1, u"x"), "Index de liste hors limites (-1)");
    EXPECT_CONVERSION_ERROR(acq.Voies[0].Valeur.Write(10001, [](std::u16string& out) { out.append(u"x"); }),
                            "Index de liste hors limites (10001)");
    EXPECT_CONVERSION_ERROR(acq.Voies[0].Valeur[10001], "Index de liste hors limites (10001)");
}

// The values of a channel share one text: rows written in any order, again,
// from the channel's own rows, or by a writer that appends, each read back
// as written; a new table starts from nothing.
TEST(AcquisitionTest, ChannelValuesReadBackAsWritten)
{
    vecteur values;
    values.Set(2, u"deux");
    values.Write(0, [](std::u16string& out) { out.append(u"zéro"); });
    EXPECT_TRUE(values[1].isEmpty());
    values.Set(1, values[2]);  // shared, not copied
    values.Set(2, u"2");       // written again
    values.Set(3, values[0].sliced(1));
    for (int r = 4; r < 2000; ++r) {  // enough to move the text and the places while rows are shared
        if (r % 3 == 0)
            values.Share(r, r - 1);
        else
            values.Set(r, QString::number(r));
    }
    EXPECT_EQ(values[0], u"zéro");
    EXPECT_EQ(values[1998], u"1997");
    EXPECT_EQ(values[1000], u"1000");
    EXPECT_EQ(values[1], u"deux");
    EXPECT_EQ(values[2], u"2");
    EXPECT_EQ(values[3], u"éro");
    EXPECT_EQ(values[1999], u"1999");
    EXPECT_TRUE(values[5000].isEmpty());
    // Read all at once, the rows are the same, and those never written empty.
    const vecteur::Rows rows = values.Read();
    for (int r = 0; r < 2100; ++r)
        ASSERT_EQ(rows[r], values[r]) << r;
    // Only a row already written can be shared.
    EXPECT_THROW(values.Share(2001, 5000), ConversionError);
    EXPECT_THROW(values.Share(2001, -1), ConversionError);

    Acquisition acq;
    acq.Voie(3).Valeur.Set(0, u"old");
    acq.VoieDateTexte.Valeur.Set(0, u"25 déc. 2024");
    acq.ResetForAnalysis();
    EXPECT_TRUE(acq.Voie(3).Valeur[0].isEmpty());
    EXPECT_TRUE(acq.VoieDateTexte.Valeur[0].isEmpty());
}

// Values passed on as the table wrote them are views of its text, which
// the channel holds: the text's owner may change or drop it afterwards, and
// the values read as they were set. Views of any other text are copied.
TEST(AcquisitionTest, ValuesKeptAsViewsOfTheTableOutliveItsChanges)
{
    Acquisition acq;
    vecteur& values = acq.Voie(1).Valeur;
    QString table = QStringLiteral("0.6489\t1.5234\t-0.82");
    values.KeepViewsOf(table);
    values.Set(0, QStringView(table).sliced(0, 6));
    values.Set(1, QStringView(table).sliced(14));  // the text's very end
    QString other = QStringLiteral("21.34");
    values.Set(2, other);
    values.Write(3, [](std::u16string& out) { out.append(u"120,05"); });
    values.Set(4, values[0].sliced(2));  // a view of the kept text again
    // Both owners change their texts: the channel keeps its own copy of the
    // table's (shared until then), and had copied the other.
    table.replace(0, 6, QStringLiteral("XXXXXXXXXXXXXXXX"));
    table = QString();
    other[0] = u'9';
    EXPECT_EQ(values[0], u"0.6489");
    EXPECT_EQ(values[1], u"-0.82");
    EXPECT_EQ(values[2], u"21.34");
    EXPECT_EQ(values[3], u"120,05");
    EXPECT_EQ(values[4], u"6489");
    const vecteur::Rows rows = values.Read();  // views and copies alike
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(rows[r], values[r]) << r;

    // A copy and a move of the acquisition (the mended copy's table takes
    // the user's place) read the same values.
    Acquisition copy = acq;
    const Acquisition moved = std::move(acq);
    for (const Acquisition* a : {static_cast<const Acquisition*>(&copy), &moved}) {
        EXPECT_EQ(a->Voie(1).Valeur[0], u"0.6489");
        EXPECT_EQ(a->Voie(1).Valeur[1], u"-0.82");
        EXPECT_EQ(a->Voie(1).Valeur[2], u"21.34");
    }
    // Views of another table's text: the first one's views become copies.
    QString next = QStringLiteral("7.26\t8.5");
    copy.Voie(1).Valeur.KeepViewsOf(next);
    copy.Voie(1).Valeur.Set(5, QStringView(next).first(4));
    next = QString();
    EXPECT_EQ(copy.Voie(1).Valeur[0], u"0.6489");
    EXPECT_EQ(copy.Voie(1).Valeur[1], u"-0.82");
    EXPECT_EQ(copy.Voie(1).Valeur[4], u"6489");
    EXPECT_EQ(copy.Voie(1).Valeur[5], u"7.26");
    EXPECT_EQ(moved.Voie(1).Valeur[4], u"6489");
    copy.ResetForAnalysis();
    EXPECT_TRUE(copy.Voie(1).Valeur[0].isEmpty());
    copy.Voie(1).Valeur.Set(0, u"new");  // nothing kept any more: copied
    EXPECT_EQ(copy.Voie(1).Valeur[0], u"new");
}

TEST(RegionalSettingsTest, TakesSeparatorsOrderAndMonthsFromTheLocale)
{
    struct Case {
        const char* locale;
        QChar decimal;
        DateOrder order;
        QChar dateSeparator;
        const char* january;
    };
    const Case cases[] = {
        {"fr_FR", u',', DateOrder::DMY, u'/', "janv."},
        {"en_US", u'.', DateOrder::MDY, u'/', "Jan"},
        {"de_DE", u',', DateOrder::DMY, u'.', "Jan."},
        {"fr_CA", u',', DateOrder::YMD, u'-', "janv."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const RegionalSettings rs = RegionalSettings::FromLocale(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(rs.decimalSeparator, c.decimal);
        EXPECT_EQ(rs.shortDateOrder, c.order);
        EXPECT_EQ(rs.dateSeparator, c.dateSeparator);
        EXPECT_EQ(rs.shortMonthNames[0], QString::fromUtf8(c.january));
    }
    EXPECT_EQ(DateOrderOf(u"yyyy-MM-dd"), DateOrder::YMD);
    EXPECT_EQ(DateOrderOf(u"gg ee/MM/dd"), DateOrder::YMD);
    EXPECT_EQ(DateOrderOf(u"--"), DateOrder::MDY);
}

TEST(TextRoutinesTest, UpperCaseAndTrim)
{
    EXPECT_EQ(UpperCase(u"élan dg αβ"), u"éLAN DG αβ");
    EXPECT_EQ(Trim(u"\t a b \x01\n"), u"a b");
    EXPECT_EQ(Trim(u"\x01"), u"");
    EXPECT_EQ(Trim(u"\u00a0a"), u"\u00a0a");
}

TEST(ConversionErrorTest, CarriesTheMessageAsUtf8Too)
{
    const ConversionError e(QStringLiteral("'é' n'est pas une date correcte"));
    EXPECT_STREQ(e.what(), "'é' n'est pas une date correcte");
    EXPECT_EQ(ListIndexMessage(3), u"Index de liste hors limites (3)");
}

}  // namespace
