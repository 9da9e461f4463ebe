// The common slips of a copy, mended on a copy of the text for the four
// layouts: each mended and said, the warnings pointing into the user's
// text, the four layouts first, and the message naming what failed.

#include "decode/service_table.h"
#include "reading_support.h"

using namespace eph;
using eph::test::English;
using eph::test::kUnusable;
using eph::test::Reading;

namespace {
// The slips of a copy that the four layouts refuse, mended; each reads as
// the clean copy does, and the user is told what was mended.
TEST(CopySlipsTest, EachSlipIsMendedAndSaid)
{
    const QString table = QStringLiteral(
        "Date\tRA\tDEC\n\th:m:s\tdeg\n"
        "2024-12-25T00:00:00\t8:00:12\t24.52\n"
        "2024-12-25T06:00:00\t7:56:54\t24.53\n"
        "2024-12-25T12:00:00\t7:53:36\t24.54\n");
    const QString page = QStringLiteral(
        "Logo IMCCE\nFormulaire\tRésultats\nDOCUMENTATION\nCorps : Mars\n"
        "Coordonnées géocentriques équatoriales\n") +
                         table + QStringLiteral("Retour au formulaire\n");
    QString tabbedPage = page;
    tabbedPage.replace(u'\n', QStringLiteral("\t\n"));
    const QString fromCorps = page.sliced(page.indexOf(QStringLiteral("Corps")));
    auto sheet = [&](const char* d1, const char* d2, const char* d3, QChar sep) {
        const QStringList rows{QStringLiteral("Date;RA(h);DEC(deg)"), QString::fromUtf8(d1) + ";8:00:12;24,52",
                               QString::fromUtf8(d2) + ";7:56:54;24,53", QString::fromUtf8(d3) + ";7:53:36;24,54"};
        QString text = rows.join(u'\n') + u'\n';
        return text.replace(u';', sep);
    };
    struct Case {
        const char* name;
        QString text;
        bool english;
        Layout layout;
        QStringList t;
        const char* note;
    };
    const QStringList quarters{"0", "0,25", "0,5"};
    const QStringList days{"0", "1", "2"};
    const Case cases[] = {
        {"blank lines on top", QStringLiteral("\n  \n") + table, false, Layout::Tab, quarters,
         "2 lignes vides avant le tableau n'ont pas été lues"},
        {"page selected from its Corps line", fromCorps, false, Layout::ImccePage, quarters,
         "la page a été copiée à partir de la ligne « Corps » : elle est lue comme si elle avait été copiée entière"},
        {"a tab ending every line of a page", tabbedPage, false, Layout::ImccePage, quarters,
         "la tabulation à la fin de chaque ligne a été retirée"},
        {"day/month/year with minutes", sheet("25/12/2024 00:00", "25/12/2024 06:00", "25/12/2024 12:00", u';'),
         false, Layout::Semicolon, quarters,
         "3 dates écrites par un tableur (« 25/12/2024 00:00 ») ont été lues comme des dates ISO"},
        {"month/day/year in English", sheet("12/25/2024", "12/26/2024", "12/27/2024", u';'), true,
         Layout::Semicolon, {"0", "1", "2"},
         "3 dates écrites par un tableur (« 12/25/2024 ») ont été lues comme des dates ISO"},
        {"day first under month-first settings", sheet("25/12/2024", "26/12/2024", "27/12/2024", u';'), true,
         Layout::Semicolon, {"0", "1", "2"},
         "3 dates écrites par un tableur (« 25/12/2024 ») ont été lues comme des dates ISO"},
        {"ISO with a blank", sheet("2024-12-25 00:00:00", "2024-12-25 06:00:00", "2024-12-25 12:00:00", u';'),
         false, Layout::Semicolon, quarters,
         "3 dates écrites par un tableur (« 2024-12-25 00:00:00 ») ont été lues comme des dates ISO"},
        {"ISO date alone", sheet("2024-12-25", "2024-12-26", "2024-12-27", u';'), false, Layout::Semicolon, days,
         "3 dates écrites par un tableur (« 2024-12-25 ») ont été lues comme des dates ISO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading run;
        if (c.english) run.rs = English();
        run.Text(c.text).Analyse();
        ASSERT_TRUE(run.report.usable) << run.report.messages.value(0).Full().toStdString();
        EXPECT_EQ(run.report.layout, c.layout);
        EXPECT_EQ(run.Column("t"), c.t);
        EXPECT_EQ(run.Channel("α").Valeur[0], c.english ? QStringLiteral("120.05") : QStringLiteral("120,05"));
        EXPECT_EQ(run.Warnings().value(0), QString::fromUtf8(c.note));
        EXPECT_EQ(run.report.lineCount, PaneLineCount(TextLines(c.text)));
    }
}

// Line numbers after mending are those of the user's text: a shifted row
// below two blank lines is on line 6, not 4.
TEST(CopySlipsTest, WarningsPointIntoTheUserText)
{
    Reading run;
    run.Text(QStringLiteral("\n\nDate\tRA\tDEC\n\th:m:s\tdeg\n"
                            "2024-12-25T00:00:00\t8:00:12\t24.52\n"
                            "2024-12-25T06:00:00\t7:56:54\t24.53\textra\n"
                            "2024-12-25T12:00:00\t7:53:36\t24.54\n"))
        .Analyse();
    // a row with a field more is never sent moved: the table is refused there
    ASSERT_FALSE(run.acq.AcqFaite);
    EXPECT_EQ(run.Warnings().value(1).left(9), QStringLiteral("ligne 6 :"));
    EXPECT_TRUE(run.report.messages.value(0).detail.contains(u"(4 à la ligne 6)"))
        << run.report.messages.value(0).Full().toStdString();
}

// What the four layouts read never reaches the other readers: a tab table
// followed by Horizons' markers stays a tab table, and a text no reader
// takes keeps the layouts' own message.
TEST(CopySlipsTest, TheFourLayoutsComeFirst)
{
    Reading read;
    read.Text(QStringLiteral("Date\tRA\tDEC\n\th:m:s\tdeg\n"
                             "2024-12-25T00:00:00\t8:00:12\t24.52\n"
                             "2024-12-25T06:00:00\t7:56:54\t24.53\n"
                             "2024-12-25T12:00:00\t7:53:36\t24.54\n"
                             "$$SOE\n 2024-Dec-25 00:00, 120.5,\n$$EOE\n"))
        .Analyse();
    EXPECT_EQ(read.report.layout, Layout::Tab);

    Reading refused;
    refused.Text(QStringLiteral("bonjour à tous\nsans tableau\n")).Analyse();
    EXPECT_FALSE(refused.acq.AcqFaite);
    EXPECT_EQ(refused.report.layout, Layout::ImcceText);
    EXPECT_EQ(eph::test::MessageTexts(refused.report), QStringList({"Impossible de décoder", kUnusable}));
}

// What stops a reading is named as it is: a value a mended copy still
// cannot read, rather than the date the mend read; the rows of a shifted
// IMCCE text file, rather than a JPL Horizons file that it is not.
TEST(CopySlipsTest, TheMessageNamesWhatFailed)
{
    struct Case {
        const char* name;
        QString text;
        QString message;
        QString detail;
    };
    QString jupiter = QString::fromUtf8(eph::test::ReadFixture(eph::test::Example("imcce-fichier-jupiter.txt")));
    jupiter.replace(QStringLiteral("\n$$\n"), QStringLiteral("\n$$SOE\n")).replace(QStringLiteral("  -1.2"), QStringLiteral(" - 1.2"));
    const Case cases[] = {
        {"spreadsheet dates, a right ascension with a letter for a digit",
         "Date;RA(h);DEC(deg)\n25/12/2024 00:00;8:0O:12;24.5\n26/12/2024 00:00;8:00:14,34;24.5\n"
         "27/12/2024 00:00;8:00:16,34;24.5\n",
         "'8:0O:12' n'est pas une heure correcte",
         "ligne 2, colonne 2 (α) : ascension droite attendue en heures, sous la forme 8:00:12"},
        {"an IMCCE text file with a $$SOE line, its rows shifted", jupiter, kUnusable,
         "5 titres de colonnes, mais 10 lignes de données sur 10 ont un autre nombre de champs (6 à la ligne 14) : "
         "une valeur contient sans doute un blanc ; les valeurs seraient envoyées dans d'autres colonnes que les "
         "leurs. Corriger ces lignes, vérifier le séparateur des colonnes, ou enregistrer le tableau en séparant les "
         "colonnes par des "
         "tabulations ou des points-virgules"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading read;
        read.Text(c.text).Analyse();
        EXPECT_FALSE(read.acq.AcqFaite);
        ASSERT_EQ(read.report.messages.size(), 1);
        EXPECT_EQ(read.report.messages[0].text, c.message);
        EXPECT_EQ(read.report.messages[0].detail, c.detail);
    }
}

}  // namespace
