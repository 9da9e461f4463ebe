#include "decode/input_file.h"
#include "test_support.h"

#include "model/scan.h"

#include <random>

#include <QBuffer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace eph;

namespace {

const QString kText = QStringLiteral("Déclinaison δ (°)\nCorps : Mars – été\n");
// As a paste of kText gives them: its final line break leaves an empty last
// line, which the pane does not count.
const QStringList kLines{"Déclinaison δ (°)", "Corps : Mars – été", ""};

QByteArray Encode(QStringConverter::Encoding encoding, const QString& text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    return encoder(text);
}

TEST(DecodeTextFileTest, ChoosesTheEncoding)
{
    // "Déclinaison (°)" in Windows-1252, with the euro sign at 0x80.
    const QByteArray cp1252("D\xE9" "clinaison (\xB0) \x80 \x96");
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + Encode(QStringConverter::Utf8, kText), kLines},
        {"UTF-8 without BOM", Encode(QStringConverter::Utf8, kText), kLines},
        {"UTF-16LE with BOM", "\xFF\xFE" + Encode(QStringConverter::Utf16LE, kText), kLines},
        {"UTF-16BE with BOM", "\xFE\xFF" + Encode(QStringConverter::Utf16BE, kText), kLines},
        {"Windows-1252", cp1252, {"Déclinaison (°) € –"}},
        {"undefined Windows-1252 bytes", QByteArray("a\x81\x8D\x8F\x90\x9D" "b\xE9"), {"a\u0081\u008D\u008F\u0090\u009Db\u00E9"}},
        {"CR LF, CR and LF", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"empty lines kept, the final break leaves an empty line", "a\n\n\nb\n", {"a", "", "", "b", ""}},
        {"a table followed by a blank line", "a\nb\n\n", {"a", "b", "", ""}},
        {"empty file", "", {""}},
        {"NUL characters removed", QByteArray("a\0b\0\nc", 6), {"ab", "c"}},
        // the NUL after the last line break is a line of its own, emptied
        {"UTF-16 without BOM reads as text with its NULs removed", Encode(QStringConverter::Utf16LE, "Date;RA\n"),
         {"Date;RA", ""}},
        // Greek letters would not survive a reading byte by byte.
        {"UTF-16LE without BOM, Greek letters", Encode(QStringConverter::Utf16LE, QStringLiteral("t\tα\tδ\n\tj\t°\n")),
         {"t\tα\tδ", "\tj\t°", ""}},
        {"UTF-16BE without BOM, Greek letters", Encode(QStringConverter::Utf16BE, QStringLiteral("α;δ\n")), {"α;δ", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeTextFile(c.bytes).ToStringList(), c.lines);
    }
    // A file and a paste of the same text give the same lines.
    EXPECT_EQ(DecodeTextFile("a\nb\n\n").ToStringList(), LinesOfText(u"a\nb\n\n"));
}

// Files without a mark and without NULs read exactly as Qt's UTF-8 decoder
// reads them, or as Windows-1252 where it finds them no UTF-8: random
// bytes around every kind of character (one to four bytes, surrogates,
// noncharacters, byte-order marks, overlong and cut sequences), ASCII runs
// of every length around the blocks read at once.
TEST(DecodeTextFileTest, Utf8ReadsAsQtsDecoderReadsIt)
{
    const QByteArray pieces[] = {
        "a",          "0123456789abcdef", "\n",         "\r\n",         "\xC2\xB0",     "\xC3\xA9",
        "\xDF\xBF",     "\xE2\x80\x93",     "\xE0\xA0\x80", "\xED\x9F\xBF", "\xED\xA0\x80", "\xEE\x80\x80",
        "\xEF\xB7\x90", "\xEF\xBB\xBF",     "\xEF\xBF\xBE", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80", "\xF4\x90\x80\x80",
        "\xC0\xAF",     "\xC1\xBF",         "\xE0\x80\xAF", "\x80",         "\xBF",         "\xC3",
        "\xE2\x80",     "\xF8\x88\x80\x80\x80", "\xFF",         "\xFE",
    };
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = "Date;RA ";
        const int count = std::uniform_int_distribution<int>(0, 24)(random);
        // most rounds whole sequences only (some of them invalid), a third
        // with stray and cut bytes too
        const int last = round % 3 == 0 ? static_cast<int>(std::size(pieces)) - 1 : 17;
        for (int k = 0; k < count; ++k) {
            const auto& piece = pieces[std::uniform_int_distribution<int>(0, last)(random)];
            bytes += piece.first(std::uniform_int_distribution<qsizetype>(piece.size() > 1 && k % 5 == 0 ? 1 : piece.size(),
                                                                            piece.size())(random));
        }
        QStringDecoder qt(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString expected = qt(bytes);
        if (qt.hasError()) expected = FromWindows1252(bytes);
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << bytes.toHex(' ').toStdString());
        EXPECT_EQ(DecodeTextFile(bytes).ToStringList(), TextLines(expected).ToStringList());
    }
}

TEST(DecodeTextFileTest, BinaryBytesGiveTextWithoutNuls)
{
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(static_cast<char>((i * 7919) % 256));
    const QStringList lines = DecodeTextFile(bytes).ToStringList();
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QChar(0)));
    // A NUL is taken out of its line once the lines are cut: between CR and
    // LF it leaves two line ends.
    EXPECT_EQ(DecodeTextFile(QByteArray("a\r\0\nb\0c", 7)).ToStringList(), (QStringList{"a", "", "bc"}));
    // Lone surrogates in a UTF-16 file do not stop the reading.
    const QByteArray lone("\xFF\xFE" "a\0\x00\xD8" "b\0", 8);
    EXPECT_EQ(DecodeTextFile(lone).size(), 1);
}

// One control byte in a short text makes it binary, wherever it lies (in
// the sixteen-byte steps or the tail); the blanks, line ends and 0x1A do not.
// (A NUL may instead make it UTF-16: the test below.)
TEST(DecodeTextFileTest, OneControlByteAnywhereInAShortTextMakesItBinary)
{
    const struct {
        char byte;
        bool binary;
    } cases[] = {{'\x01', true}, {'\x08', true}, {'\x0E', true}, {'\x1B', true}, {'\x1F', true},
                 {'\t', false}, {'\n', false}, {'\v', false}, {'\f', false}, {'\r', false}, {'\x1A', false},
                 {' ', false},  {'\x7F', false}, {'\xC3', false}};
    for (const auto& c : cases) {
        for (qsizetype n = 1; n <= 33; ++n) {
            for (qsizetype at = 0; at < n; ++at) {
                QByteArray bytes(n, 'a');
                bytes[at] = c.byte;
                SCOPED_TRACE(testing::Message() << bytes.toHex(' ').toStdString());
                EXPECT_EQ(NotTextDetail(bytes).has_value(), c.binary);
            }
        }
    }
}

TEST(ReadTextFileTest, ReadsAFileOrSaysWhyNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mars.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xFE" + Encode(QStringConverter::Utf16LE, kText));
    file.close();

    const TextFile ok = ReadTextFile(path);
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.lines.ToStringList(), kLines);

    const TextFile missing = ReadTextFile(dir.filePath(QStringLiteral("absent.txt")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, u"Fichier introuvable");
    EXPECT_TRUE(missing.lines.isEmpty());

    const TextFile folder = ReadTextFile(dir.path());
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ(folder.error, u"Accès refusé");

#ifndef _WIN32
    // Windows has no permission bits to take reading away; root reads
    // every file.
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
        const TextFile denied = ReadTextFile(path);
        EXPECT_FALSE(denied.ok);
        EXPECT_EQ(denied.error, u"Accès refusé");
    }
#endif
}

TEST(LinesOfTextTest, KeepsTheLastEmptyLineAsThePaneDoes)
{
    EXPECT_EQ(LinesOfText(u"a\r\nb\n"), (QStringList{"a", "b", ""}));
    EXPECT_EQ(LinesOfText(u"a"), QStringList{"a"});
    EXPECT_EQ(LinesOfText(u""), QStringList{""});
}

// Every kind of line end, in lines short and long (the search tests eight
// characters at a time), cuts where a character-by-character reading does.
TEST(LinesOfTextTest, CutsAtEveryKindOfLineEnd)
{
    const QString longer = QStringLiteral("2024-12-25T00:00:00\t8:00:12");
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"a\rb\n", {"a", "b", ""}},
        {"\r\r\n", {"", "", ""}},
        {"a\r", {"a", ""}},
        {"\n\n", {"", "", ""}},
        {longer + "\r\n" + longer + "\r" + longer + "\n" + longer, {longer, longer, longer, longer}},
        {longer + longer + "\r\n\r\n", {longer + longer, "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(LinesOfText(c.text), c.lines);
    }
}

// A line replaced keeps the others, and the revision tells that the text
// changed.
TEST(TextLinesTest, ReplacesALineAndCountsTheChange)
{
    TextLines lines(QStringLiteral("un\r\ndeux\ntrois"));
    ASSERT_EQ(lines.size(), 3);
    lines.Replace(1, lines[0]);  // from its own buffer
    lines.Replace(2, u"TROIS");
    EXPECT_EQ(lines.ToStringList(), (QStringList{"un", "un", "TROIS"}));
    EXPECT_EQ(lines.Revision(), 2);
}

// Lines cut at CR LF, LF and CR, with a CR LF astride two blocks of the
// search (of 16 or 32 characters), whether the text held a NUL, and where its characters from
// U+00C2 up lie: as the plain rule gives them, for random texts of every
// length around the blocks.
TEST(TextLinesTest, CutAsThePlainRuleCuts)
{
    std::mt19937 random(11);
    const char16_t alphabet[] = {u'a', u'\r', u'\n', u'a', u'\0', u'é', u'\u00C1', u'\u00C2'};
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, 110)(random);
        for (int k = 0; k < length; ++k) {
            const int pick = std::uniform_int_distribution<int>(0, round % 4 == 0 ? 5 : round % 4 == 1 ? 7 : 3)(random);
            text.append(QChar(alphabet[pick]));
        }
        QStringList expected{QString()};
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (text[k] == u'\r' || text[k] == u'\n') {
                if (text[k] == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n') ++k;
                expected.append(QString());
            } else {
                expected.back().append(text[k]);
            }
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Either width gives the same lines and the same high places.
        const TextLines halves(text, SearchWidth::Halves);
        const TextLines lines(text);
        EXPECT_EQ(halves.ToStringList(), expected);
        EXPECT_EQ(halves.HeldNul(), text.contains(QChar(0)));
        ASSERT_NE(halves.HighChars(), nullptr);
        ASSERT_NE(lines.HighChars(), nullptr);
        EXPECT_EQ(*halves.HighChars(), *lines.HighChars());
        EXPECT_EQ(lines.ToStringList(), expected);
        EXPECT_EQ(lines.HeldNul(), text.contains(QChar(0)));
        // Each place given holds a high character among its 16, in order,
        // and every high character lies among the 16 of one of them.
        const std::vector<quint32>* high = lines.HighChars();
        ASSERT_NE(high, nullptr);
        std::vector<bool> covered(static_cast<size_t>(text.size()));
        for (size_t e = 0; e < high->size(); ++e) {
            const qsizetype at = (*high)[e];
            if (e > 0) {
                EXPECT_GE(at, qsizetype((*high)[e - 1]) + 16);
            }
            bool holds = false;
            for (qsizetype k = at; k < std::min<qsizetype>(at + 16, text.size()); ++k) {
                covered[static_cast<size_t>(k)] = true;
                holds = holds || text[k].unicode() >= 0x00C2;
            }
            EXPECT_TRUE(holds) << at;
        }
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (text[k].unicode() >= 0x00C2) {
                EXPECT_TRUE(covered[static_cast<size_t>(k)]) << k;
            }
        }
    }
    // Lines put in place, added, or more high places than are kept: none
    // is given.
    TextLines replaced(QStringLiteral("é\nb"));
    replaced.Replace(1, u"c");
    EXPECT_EQ(replaced.HighChars(), nullptr);
    EXPECT_EQ(TextLines(QStringList{"é"}).HighChars(), nullptr);
    EXPECT_EQ(TextLines(QStringLiteral("é").leftJustified(16, u' ').repeated(70000)).HighChars(), nullptr);
}

// The searches of a whole text, sixteen characters at a time where the
// processor can, find what the plain searches find: from every start, marks
// in and around the blocks, texts of every length.
TEST(TextLinesTest, FarSearchesFindWhatThePlainOnesFind)
{
    std::mt19937 random(11);
    const char16_t alphabet[] = {u'a', u'b', u'$', u'O', u'C', u'c', u'\n', 0, 0xFFFF, u'\u4F24'};
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const int length = std::uniform_int_distribution<int>(0, 70)(random);
        // Mostly plain letters: the marks far apart, or none.
        const int spread = std::uniform_int_distribution<int>(2, 60)(random);
        for (int k = 0; k < length; ++k) {
            const bool mark = std::uniform_int_distribution<int>(0, spread)(random) == 0;
            text.push_back(mark ? alphabet[std::uniform_int_distribution<int>(2, 9)(random)] : u'a');
        }
        const auto n = static_cast<std::ptrdiff_t>(text.size());
        for (std::ptrdiff_t from = 0; from <= n; ++from) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", from " << from);
            for (const SearchWidth width : {SearchWidth::Widest, SearchWidth::Halves}) {
                ASSERT_EQ(FindEitherFar(text.data(), from, n, u'$', u'O', width),
                          FindEither(text.data(), from, n, u'$', u'O'));
                ASSERT_EQ(FindAnyOfFar(text.data(), from, n, u'O', u'C', u'$', u'c', width),
                          FindAnyOf(text.data(), from, n, u'O', u'C', u'$', u'c'));
            }
        }
    }
}

// Which lines hold a mark, asked line after line: the same answers as a
// search of each line, for texts cut at line ends, built line by line (no
// break between the lines: a mark's neighbours belong to another line) and
// with lines replaced (out of order in the buffer), and whichever lines are
// skipped.
TEST(TextLinesTest, LineMarksAnswerAsEachLineSearched)
{
    std::mt19937 random(7);
    const char16_t alphabet[] = u"ab$c \tO\r\n";
    auto find = [](const char16_t* s, qsizetype i, qsizetype n) { return FindEither(s, i, n, u'$', u'O'); };
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, 120)(random);
        for (int k = 0; k < length; ++k)
            text.append(QChar(alphabet[std::uniform_int_distribution<int>(0, 8)(random)]));
        TextLines cut(text);
        TextLines built(LinesOfText(text));
        TextLines replaced(text);
        if (replaced.size() > 1) replaced.Replace(replaced.size() / 2, u"$");
        for (TextLines* lines : {&cut, &built, &replaced}) {
            LineMarks marks(*lines, find);
            for (qsizetype i = 0; i < lines->size(); ++i) {
                if (round % 3 == 0 && i % 2 == 1) continue;  // lines not asked
                const QStringView line = (*lines)[i];
                SCOPED_TRACE(testing::Message() << "round " << round << ", line " << i);
                EXPECT_EQ(marks.Holds(line), line.contains(u'$') || line.contains(u'O'));
            }
        }
    }
}

}  // namespace

namespace {

// A text read piece by piece as it comes gives the lines its bytes give
// read whole, whatever the pieces' size: characters of two, three and four
// bytes and pairs of UTF-16 surrogates cut by a piece's end, byte-order
// marks, U+FEFF inside, NULs, and text that turns out not to be UTF-8 far
// into it (read again as Windows-1252).
TEST(ReadTextDeviceTest, PiecesReadAsTheWhole)
{
    const QString accents = QStringLiteral("Déclinaison δ (°) – été 𝛼\u00A0\uFEFF€\n");
    const QByteArray utf8 = accents.toUtf8().repeated(40);
    QByteArray late1252 = utf8 + QByteArray("\nfin : caf\xE9 cr\xE8me\n");
    QByteArray nul = QByteArray("Date\tRA\n2024\x00-12\t8\n", 20).repeated(5);
    const QByteArray bom = QByteArray("\xEF\xBB\xBF") + utf8;
    const QByteArray bomInvalid = QByteArray("\xEF\xBB\xBF") + utf8 + QByteArray("\xE9t\xE9\n");
    const QByteArray le = QByteArray("\xFF\xFE") + Encode(QStringConverter::Utf16LE, accents.repeated(30));
    const QByteArray be = QByteArray("\xFE\xFF") + Encode(QStringConverter::Utf16BE, accents.repeated(30));
    const QByteArray leNoMark = Encode(QStringConverter::Utf16LE, QStringLiteral("Date\tRA\r\n1\t2\r\n").repeated(50));
    QByteArray cutAtEnd = utf8 + QByteArray("\xE2\x82");  // a character cut by the file's end
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {{"UTF-8", utf8},
                          {"Windows-1252 found late", late1252},
                          {"NULs", nul},
                          {"UTF-8 with its mark", bom},
                          {"UTF-8 with its mark and a wrong byte", bomInvalid},
                          {"UTF-16LE", le},
                          {"UTF-16BE", be},
                          {"UTF-16LE without its mark", leNoMark},
                          {"UTF-8 cut in a character at the end", cutAtEnd},
                          {"empty", QByteArray()},
                          {"one byte", QByteArray("x")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Past the first 64 KiB, read at once, come the pieces: the text
        // is made longer than that for them to count.
        QByteArray bytes = c.bytes;
        const qsizetype mark = c.bytes.startsWith("\xEF\xBB\xBF") ? 3
                               : c.bytes.startsWith("\xFF\xFE") || c.bytes.startsWith("\xFE\xFF") ? 2
                                                                                                 : 0;
        while (!c.bytes.isEmpty() && bytes.size() < 70000)
            bytes += c.bytes.sliced(mark);
        for (const QByteArray& text : {c.bytes, bytes}) {
            const std::optional<QString> notText = NotTextDetail(text);
            const QStringList whole = DecodeTextFile(text).ToStringList();
            for (const qsizetype piece : {1, 2, 3, 5, 7, 64, 4 << 20}) {
                SCOPED_TRACE(piece);
                QBuffer buffer;
                buffer.setData(text);
                ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
                const TextFile read = ReadTextDevice(buffer, text.size(), piece);
                EXPECT_EQ(read.ok, !notText);
                if (read.ok) {
                    EXPECT_EQ(read.lines.ToStringList(), whole);
                }
            }
        }
    }
    // Random bytes, mostly text: read in pieces as whole.
    std::mt19937 rng(20270104);
    const QByteArray fragments[] = {"a", "\n", "\r\n", "\xC3\xA9", "\xE2\x80\x93", "\xF0\x9D\x9B\xBC", "\xE9",
                                    "\xEF\xBB\xBF", QByteArray("\x00", 1), "\t", "\x80", "\xC3"};
    for (int trial = 0; trial < 300; ++trial) {
        QByteArray bytes;
        const int n = std::uniform_int_distribution<int>(1, 200000)(rng);
        const int rare = std::uniform_int_distribution<int>(0, 3)(rng);  // how often the odd fragments come
        while (bytes.size() < n) {
            const int k = std::uniform_int_distribution<int>(0, 99)(rng);
            bytes += k < 90 - rare * 5 ? fragments[k % 3] : fragments[3 + k % 9];
        }
        const QStringList whole = DecodeTextFile(bytes).ToStringList();
        QBuffer buffer;
        buffer.setData(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const qsizetype piece = std::uniform_int_distribution<qsizetype>(1, 5000)(rng);
        const TextFile read = ReadTextDevice(buffer, trial % 2 ? bytes.size() : -1, piece);
        if (!read.ok) {
            // bytes that are no text are said so, as read whole
            EXPECT_TRUE(NotTextDetail(bytes).has_value());
            continue;
        }
        ASSERT_EQ(read.lines.ToStringList(), whole) << "trial " << trial << ", piece " << piece;
    }
}

}  // namespace
