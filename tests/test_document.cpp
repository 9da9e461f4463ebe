/*
 * Checks the text that BuildTransferDocument makes from an acquisition, down to single lines, in
 * degrees and in radians. Make turns a table of Channel entries into an Acquisition, a test
 * adjusts its title, axes or counts, and Lines cuts the resulting document into lines to compare
 * by index. Those indexes rest on one layout: six heading lines, one line per data row, the text
 * variable with its marker, its name and the dates, then ten lines on the graph. The tests share
 * only the constant table kFourChannels, so they can run in any order.
 */
#include "test_support.h"
#include "transfer/document.h"

#include <cmath>

using namespace eph;
using eph::test::English;
using eph::test::French;

namespace {

struct Channel {
    const char* nom;
    const char* unite;
    const char* signif;
    // Decides whether the channel gets a column in the document; an unsent one still takes up its
    // index in Voies.
    bool utile;
    // Marks the values that radian mode converts; the unit text alone does not decide it here.
    bool angulaire;
    // Repeated from the start when there are more rows than values: with two values, row 2 takes
    // the first again. An empty list gives empty texts, the divisor being kept at 1 or more.
    QStringList values;
};

// An acquisition as the decoder leaves it, built by hand.
Acquisition Make(const std::vector<Channel>& channels, int rows, const QString& commentaire = QStringLiteral("Mars"))
{
    // The reset comes first, as the fields filled below would otherwise be set on an acquisition
    // not yet prepared. No title is given, which is why the first line of most documents here is
    // the IMCCE one.
    Acquisition acq;
    acq.ResetForAnalysis();
    acq.Commentaire = commentaire;
    acq.NbreVoies = static_cast<int>(channels.size());
    acq.NbreData = rows;
    for (size_t i = 0; i < channels.size(); ++i) {
        Tvoie& v = acq.Voies[i];
        v.Nom = QString::fromUtf8(channels[i].nom);
        v.Unite = QString::fromUtf8(channels[i].unite);
        v.Signif = QString::fromUtf8(channels[i].signif);
        v.Utile = channels[i].utile;
        v.Angulaire = channels[i].angulaire;
        for (int r = 0; r < rows; ++r)
            v.Valeur.Set(r, channels[i].values.value(r % std::max<qsizetype>(channels[i].values.size(), 1)));
    }
    // The day runs 25, 26, 27 and starts over, so row 179 is dated 27 (179 % 3 = 2).
    for (int r = 0; r < rows; ++r)
        acq.VoieDateTexte.Valeur.Set(r, QStringLiteral("%1 déc. 2024").arg(25 + r % 3));
    return acq;
}

QStringList Lines(const QString& document)
{
    // The final CR LF leaves an empty piece after the split, removed below. A CR or LF still
    // inside a line would mean a line end that is not a CR LF pair.
    EXPECT_TRUE(document.endsWith(u"\r\n"));
    QStringList lines = document.split(QStringLiteral("\r\n"));
    lines.removeLast();  // after the last CR LF
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n'));
    return lines;
}

// Five channels, of which four are sent. Phase sits in the middle so that an index in Voies and a
// column in the document differ from there on: Vmag is Voies[4] but the fourth column.
const std::vector<Channel> kFourChannels = {
    {"t", "jour", "durée en jours depuis le premier point", true, false, {"0", "0,25"}},
    {"α", "°", "ascension droite", true, true, {"101,283333333333", "101,2"}},
    {"δ", "°", "Déclinaison", true, true, {"-0,500000000000", "12,5"}},
    {"Phase", "", "angle", false, false, {"1", "2"}},  // not sent
    {"Vmag", "", "magnitude visuelle apparente", true, false, {"5.5", "5.6"}},
};

TEST(TransferDocumentTest, WritesTheSentChannelsInOrder)
{
    Acquisition acq = Make(kFourChannels, 2);
    acq.iLongitude = 1;
    // Counts in Voies, Phase included, hence Vmag in the graph block. Each data row also ends with
    // a tab: the Date column stays empty there, its texts following in the text variable.
    acq.iDistance = 4;
    const QStringList lines = Lines(BuildTransferDocument(acq, AngleUnit::Degrees, French()));
    const QStringList expected = {
        "Données de l'institut de mécanique céleste et de calcul des éphémérides (IMCCE)",
        "Mars",
        "t\tα\tδ\tVmag\tDate",
        "jour\t°\t°\t\t",
        "durée en jours depuis le premier point\tascension droite\tDéclinaison\tmagnitude visuelle apparente\t"
        "Date sous forme de texte",
        "Mars",
        "0\t101,283333333333\t-0,500000000000\t5.5\t",
        "0,25\t101,2\t12,5\t5.6\t",
        "&3VARIAB_TEXTE",
        "Date",
        "25 déc. 2024",
        "26 déc. 2024",
        "&2 NOMX", "α", "α", "&2 NOMY", "Vmag", "Date", "&1 ORTHO", "1", "&1 POLAIRE", "1",
    };
    EXPECT_EQ(lines, expected);
}

TEST(TransferDocumentTest, CountsTheDateLinesInTheTextVariable)
{
    const QStringList lines = Lines(BuildTransferDocument(Make(kFourChannels, 180), AngleUnit::Degrees, French()));
    ASSERT_EQ(lines.size(), 6 + 180 + 2 + 180 + 10);
    // The number in the marker is the dates plus their heading: 180 + 1.
    EXPECT_EQ(lines[6 + 180], u"&181VARIAB_TEXTE");
    EXPECT_EQ(lines[6 + 180 + 1], u"Date");
    EXPECT_EQ(lines[6 + 180 + 2 + 179], u"27 déc. 2024");
}

TEST(TransferDocumentTest, RadianModeConvertsOnlyAngles)
{
    const Acquisition acq = Make(kFourChannels, 2);
    const QStringList lines = Lines(BuildTransferDocument(acq, AngleUnit::Radians, French()));
    EXPECT_EQ(lines[3], u"jour\trad\trad\t\t");
    // -0.5° is -π/360; the t channel is no angle and stays as it is
    EXPECT_EQ(lines[6], u"0\t1,767727644060\t-0,008726646260\t5.5\t");
    EXPECT_EQ(lines[7], u"0,25\t1,766273203020\t0,218166156499\t5.6\t");
    // either decimal mark is read
    EXPECT_EQ(FormatAngle(QStringLiteral("180.0"), AngleUnit::Radians, French()), u"3,141592653590");
    // The settings choose the mark written, whatever mark was read.
    EXPECT_EQ(FormatAngle(QStringLiteral("180,0"), AngleUnit::Radians, English()), u"3.141592653590");
    EXPECT_EQ(FormatAngle(QStringLiteral("abc"), AngleUnit::Degrees, French()), u"abc");
    // a value missing (a service's "n.a.") stays missing in radians, rather
    // than stopping the whole document
    EXPECT_EQ(FormatAngle(QString(), AngleUnit::Radians, French()), u"");
}

TEST(TransferDocumentTest, NonNumericAngleInRadianModeProducesNothing)
{
    std::vector<Channel> channels = kFourChannels;
    // One unreadable angle in the second row is enough to stop the whole radian document.
    channels[2].values = {"-0,5", "n/a"};
    const Acquisition acq = Make(channels, 2);
    EXPECT_CONVERSION_ERROR(BuildTransferDocument(acq, AngleUnit::Radians, French()),
                            "'n/a' n'est pas une valeur en virgule flottante correcte");
    // in degrees the text goes as it stands
    EXPECT_TRUE(BuildTransferDocument(acq, AngleUnit::Degrees, French()).contains(u"\tn/a\t"));
}

TEST(TransferDocumentTest, WithoutSentChannelsOnlyTheDateIsNamed)
{
    std::vector<Channel> channels = kFourChannels;
    for (Channel& c : channels)
        c.utile = false;
    const QStringList lines = Lines(BuildTransferDocument(Make(channels, 3), AngleUnit::Degrees, French()));
    EXPECT_EQ(lines[2], u"Date");
    EXPECT_EQ(lines[3], u"");
    EXPECT_EQ(lines[4], u"Date sous forme de texte");
    // Each row still has its line, though empty, so the marker stays at 6 + 3 = 9.
    EXPECT_EQ(lines.mid(6, 3), (QStringList{"", "", ""}));
    EXPECT_EQ(lines[9], u"&4VARIAB_TEXTE");
}

TEST(TransferDocumentTest, GraphBlockFollowsAngulaireGlb)
{
    struct Case {
        const char* name;
        bool polar;
        QStringList block;
    };
    const Case cases[] = {
        {"polar", true, {"&2 NOMX", "α", "α", "&2 NOMY", "Vmag", "Date", "&1 ORTHO", "1", "&1 POLAIRE", "1"}},
        {"orthonormal", false, {"&2 NOMX", "t", "t", "&2 NOMY", "δ", "Date", "&1 ORTHO", "1", "&1 POLAIRE", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Acquisition acq = Make(kFourChannels, 3);
        acq.AngulaireGlb = c.polar;
        // Both pairs of axes are set in both cases, so the block shows which one was picked:
        // longitude and distance (α, Vmag) when polar, iX and iY (t, δ) otherwise.
        acq.iLongitude = 1;
        acq.iDistance = 4;
        acq.iX = 0;
        acq.iY = 2;
        const QStringList lines = Lines(BuildTransferDocument(acq, AngleUnit::Degrees, French()));
        EXPECT_EQ(lines.mid(lines.size() - 10), c.block);
    }
    // A default index past the channels names an empty channel.
    Acquisition acq = Make(kFourChannels, 3);
    acq.NbreVoies = 2;
    // Make named this slot Phase; it is cleared to stand for an unused one.
    acq.Voies[3].Nom.clear();
    const QStringList lines = Lines(BuildTransferDocument(acq, AngleUnit::Degrees, French()));
    EXPECT_EQ(lines[lines.size() - 6], u"");  // Voies[3], the default distance axis
}

TEST(TransferDocumentTest, TableWithoutDatesWritesEmptyDateLines)
{
    Acquisition acq = Make({{"Vmag", "", "m", true, false, {"1"}}, {"Phase", "°", "p", true, false, {"2"}}}, 3);
    // Drops the dates Make wrote; the counts are then set again to keep three rows. The marker
    // still announces 4 lines, with empty ones in place of the dates.
    acq.ResetForAnalysis();
    acq.NbreVoies = 2;
    acq.NbreData = 3;
    const QStringList lines = Lines(BuildTransferDocument(acq, AngleUnit::Degrees, French()));
    EXPECT_EQ(lines[9], u"&4VARIAB_TEXTE");
    EXPECT_EQ(lines.mid(11, 3), (QStringList{"", "", ""}));
}

}  // namespace

// A title, a comment or a name holding a line end, a tab or another control
// character (a service's name, a typed one) cannot break the document's
// fixed order of lines and columns: each becomes a blank.
TEST(TransferDocumentTest, ControlCharactersInTextsBecomeBlanks)
{
    Acquisition acq = Make(kFourChannels, 2);
    acq.Titre = QStringLiteral("2P/a\rb");
    acq.Commentaire = QStringLiteral("Encke\r\nligne\tde plus\x1B[2J");
    for (Tvoie& v : acq.Channels())
        if (v.Nom == u"Vmag") v.Nom = QStringLiteral("V\nmag");
    const QStringList lines = Lines(BuildTransferDocument(acq, AngleUnit::Degrees, French()));
    EXPECT_EQ(lines[0], u"2P/a b");
    // One blank per character, not per run: CR LF gives two. Of the escape sequence only the ESC
    // character is replaced, and "[2J" stays as text.
    EXPECT_EQ(lines[1], u"Encke  ligne de plus [2J");
    EXPECT_EQ(lines[2], u"t\tα\tδ\tV mag\tDate");
    EXPECT_EQ(lines[5], lines[1]);
    const Acquisition plain = Make(kFourChannels, 2);
    // The same number of lines as with plain texts shows that none of the replaced characters
    // added one.
    EXPECT_EQ(lines.size(), Lines(BuildTransferDocument(plain, AngleUnit::Degrees, French())).size());
}
