// make-table LAYOUT ROWS: writes a generated table (UTF-8) to standard output.
// LAYOUT is page, text, tab, semicolon, miriade-text, miriade-votable,
// miriade-csv or horizons.

#include "bench/generator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    using eph::Layout;
    if (argc != 3) {
        std::fputs(
            "usage : make-table page|text|tab|semicolon|miriade-text|miriade-votable|miriade-csv|horizons LIGNES\n",
            stderr);
        return 2;
    }
    // Names are compared exactly, case included, and the last branch takes whatever is left:
    // "page" has no test of its own and reaches ImccePage like any other word. A new layout
    // therefore needs its own strcmp here.
    const Layout layout = !std::strcmp(argv[1], "text")              ? Layout::ImcceText
                          : !std::strcmp(argv[1], "tab")             ? Layout::Tab
                          : !std::strcmp(argv[1], "semicolon")       ? Layout::Semicolon
                          : !std::strcmp(argv[1], "miriade-text")    ? Layout::MiriadeText
                          : !std::strcmp(argv[1], "miriade-votable") ? Layout::MiriadeVoTable
                          : !std::strcmp(argv[1], "miriade-csv")     ? Layout::MiriadeCsv
                          : !std::strcmp(argv[1], "horizons")        ? Layout::Horizons
                                                                     : Layout::ImccePage;
    // atoi reads the leading digits, so "500" asks for 500 rows and a word without digits asks for
    // 0.
    const QByteArray bytes = eph::bench::GenerateEphemeris(layout, std::atoi(argv[2])).toUtf8();
    // The length is counted in UTF-8 bytes, not characters: an accented letter takes two.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    return 0;
}
