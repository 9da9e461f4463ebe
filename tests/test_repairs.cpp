#include "decode/repairs.h"
#include "test_support.h"

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

using namespace eph;

namespace {

TEST(RepairTest, MendsAccentsOverSeveralPasses)
{
    // Each text as it reads when UTF-8 bytes were taken as Windows-1252.
    auto misread = [](const char* utf8) {
        const QByteArray bytes(utf8);
        QString s;
        for (char b : bytes) {
            const auto u = static_cast<unsigned char>(b);
            // the three Windows-1252 characters the table uses above 0x7F
            s += u == 0x80 ? QChar(0x20AC) : u == 0x93 ? QChar(0x201C) : u == 0x89 ? QChar(0x2030) : QChar(u);
        }
        return s;
    };
    // A line long enough for the vector test, its accent at the far end.
    const QString longLine = QString(40, u'x') + misread("é");
    TextLines lines(QStringList{misread("éé"), misread("è é – É ° ′ ″"), QStringLiteral("plain"),
                                misread("Déclinaison (°)"), QString(), longLine});
    RepairAccents(lines);
    EXPECT_EQ(lines.ToStringList(),
              (QStringList{"éé", "è é - É ° ' \"", "plain", "Déclinaison (°)", "", QString(40, u'x') + "é"}));
    EXPECT_EQ(lines.Revision(), 4);  // the lines mended, and those alone
    // Other characters read wrongly stay as they are.
    TextLines greek(QStringList{misread("α")});
    RepairAccents(greek);
    EXPECT_EQ(greek[0], misread("α"));
    EXPECT_EQ(greek.Revision(), 0);
}

// However the lines are held (cut from one text, added one by one, or
// after a line was replaced, the buffer then out of order), each is mended
// as on its own: lines mended one after another, next to lines without a
// sequence, or with a lone first character of one.
TEST(RepairTest, EveryLineIsMendedWhateverHoldsIt)
{
    const char16_t* pieces[] = {u"\u00C3\u00A9", u"\u00E2\u20AC\u201C", u"\u00C2\u00B0", u"\u00C3", u"\u00E2",
                                u"\u00C2", u"é", u"x", u"12.5", u"\t", u"\u00E2\u20AC\u00B3"};
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        QStringList text;
        const int count = std::uniform_int_distribution<int>(1, 60)(random);
        for (int k = 0; k < count; ++k) {
            QString line;
            const int length = std::uniform_int_distribution<int>(0, 40)(random);
            const bool plain = std::uniform_int_distribution<int>(0, 2)(random) == 0;
            for (int c = 0; c < length; ++c) {
                const auto piece = std::uniform_int_distribution<int>(plain ? 7 : 0, 9 + !plain)(random);
                line += QString::fromUtf16(pieces[piece]);
            }
            text << line;
        }
        QStringList expected;
        for (const QString& line : text)
            expected << RepairLine(line);
        TextLines whole(text.join(u'\n'));
        TextLines added(text);
        TextLines replaced(text);
        replaced.Replace(0, text[0]);  // the same line, now at the buffer's end
        for (TextLines* lines : {&whole, &added, &replaced}) {
            RepairAccents(*lines);
            EXPECT_EQ(lines->ToStringList(), expected);
        }
    }
    // A text with more high characters than their places are kept for
    // (in 70 000 blocks) is mended all the same, every line looked at.
    const QString misread = QString::fromUtf16(u"\u00C3\u00A9");
    TextLines many((misread + QString(15, u'x') + u'\n').repeated(70000));
    EXPECT_EQ(many.HighChars(), nullptr);
    RepairAccents(many);
    EXPECT_EQ(many.Revision(), 70000);
    EXPECT_EQ(many[69999], QStringLiteral("é") + QString(15, u'x'));
}

// The mending as its rule states it: passes that each replace the first
// occurrence of every sequence, in order, until a pass changes nothing.
QString RepairByPasses(QString line)
{
    const QList<QPair<QString, QString>> table = {
        {QString::fromUtf16(u"\u00C3\u00A8"), QString::fromUtf16(u"\u00E8")},
        {QString::fromUtf16(u"\u00C3\u00A9"), QString::fromUtf16(u"\u00E9")},
        {QString::fromUtf16(u"\u00E2\u20AC\u201C"), QStringLiteral("-")},
        {QString::fromUtf16(u"\u00C3\u2030"), QString::fromUtf16(u"\u00C9")},
        {QString::fromUtf16(u"\u00C2\u00B0"), QString::fromUtf16(u"\u00B0")},
        {QString::fromUtf16(u"\u00E2\u20AC\u00B2"), QStringLiteral("'")},
        {QString::fromUtf16(u"\u00E2\u20AC\u00B3"), QStringLiteral("\"")},
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [sequence, replacement] : table) {
            const qsizetype at = line.indexOf(sequence);
            if (at < 0) continue;
            line.replace(at, sequence.size(), replacement);
            changed = true;
        }
    }
    return line;
}

TEST(RepairTest, OneSweepMendsAsRepeatedPassesDo)
{
    // Texts drawn from the characters the sequences are made of.
    const char16_t alphabet[] = {0x00C3, 0x00A8, 0x00A9, 0x00E2, 0x20AC, 0x201C, 0x2030,
                                 0x00C2, 0x00B0, 0x00B2, 0x00B3, u'a', u'-'};
    eph::test::XorShift next{88172645463325252ull};
    for (int i = 0; i < 20000; ++i) {
        QString line;
        const int length = static_cast<int>(next() % 24);
        for (int j = 0; j < length; ++j)
            line += QChar(alphabet[next() % std::size(alphabet)]);
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(RepairLine(line), RepairByPasses(line));
    }
    // A degree sign mended again and again: Â...Â° gives °.
    EXPECT_EQ(RepairLine(QString(5, QChar(0x00C2)) + QChar(0x00B0)), u"°");
}

}  // namespace
