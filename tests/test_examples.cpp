// The example files of examples/, as a user saves them.

#include "decode/analyse.h"
#include "decode/input_file.h"
#include "test_support.h"

using namespace eph;
using eph::test::French;

namespace {

// The example files, as a user saves them: one table drives both the layout
// detection and the reading.
TEST(ExamplesTest, EachExampleIsDetectedAndRead)
{
    // One example file with what reading it must give. The names are compared in order, the time
    // channel first, and an empty commentaire means that the reading must leave the comment empty.
    struct Case {
        const char* file;
        Layout layout;
        QStringList names;
        int rows;
        const char* commentaire;
    };
    const Case cases[] = {
        {"imcce-page-mars.txt", Layout::ImccePage, {"t", "α", "δ", "r", "Vmag", "Phase", "Elong"}, 12,
         "Mars : Coordonnées géocentriques équatoriales (repère ICRF)"},
        {"imcce-fichier-jupiter.txt", Layout::ImcceText, {"t", "λ", "β", "r", "Vmag"}, 10,
         "Jupiter : Type de coordonnées : sphériques écliptiques moyennes de la date, centre : héliocentre"},
        {"tableau-tabulations.txt", Layout::Tab, {"t", "α", "δ", "r", "Vmag"}, 10, ""},
        {"tableur-point-virgule.csv", Layout::Semicolon, {"t", "α", "δ", "r", "Vmag"}, 10, ""},
        {"tableur-page-copiee.csv", Layout::Semicolon, {"t", "α", "δ", "r", "Vmag", "Phase", "Elong"}, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The path is joined from adjacent string literals inside QStringLiteral, so
        // EPH_SOURCE_DIR must be defined as a quoted literal; a variable would not compile here.
        const TextFile file = ReadTextFile(QStringLiteral(EPH_SOURCE_DIR "/examples/") + QString::fromUtf8(c.file));
        ASSERT_TRUE(file.ok) << file.error.toStdString();
        Acquisition acq;
        QStringList lines = file.lines.ToStringList();
        const AnalysisReport report = AnalyseMemo(lines, acq, French());
        EXPECT_EQ(report.layout, c.layout);
        EXPECT_TRUE(acq.AcqFaite);
        QStringList names;
        // NbreVoies counts the time channel too: for the Mars page the loop must gather seven
        // names, from t to Elong.
        for (int i = 0; i < acq.NbreVoies; ++i)
            names << acq.Voie(i).Nom;
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(acq.NbreData, c.rows);
        EXPECT_EQ(acq.Commentaire, QString::fromUtf8(c.commentaire));
        // Reading an example must leave no message text at all, so a file read correctly but with
        // a remark fails too.
        EXPECT_TRUE(eph::test::MessageTexts(report).isEmpty());
    }
}

}  // namespace
