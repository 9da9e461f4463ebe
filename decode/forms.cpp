// The forms of text the analysis knows, in the order they are tried, and
// the driver that tries them.
//
// Each form first looks at a bounded part of the text (line 0 for the
// layouts, the header lines for the services' files) and is read only when
// its look holds. What a form's reading gives is an Attempt: a report, and
// whether the text is that form's. The four layouts look at line 0 alone,
// and only the first whose look holds is read: when it reads no table, its
// report is kept (the layouts' own report) and the services' files and the
// mends of a copy are tried; when none of them takes the text, the
// layouts' report is what the user is told.

#include "decode/analyse.h"

#include "decode/header_readers.h"
#include "decode/repairs.h"
#include "decode/service_readers.h"
#include "decode/table_reading.h"
#include "model/text_helpers.h"

#include <memory>
#include <optional>

namespace eph {

namespace {

// What one form made of the text.
struct Attempt {
    AnalysisReport report;
    // The text is this form's: the analysis ends with this report.
    bool decides = false;
};

// What the forms share while a text is tried.
struct Trial {
    TextLines& lines;
    PaneLines pane;
    Acquisition& acq;
    const RegionalSettings& rs;
    // The layouts' own report, once one of them (or none) has read line 0.
    std::optional<AnalysisReport> own = {};
};

enum class Family { Layout, Service, Other };

struct Form {
    Layout layout;
    Family family;
    bool (*looks)(const Trial& t);
    Attempt (*read)(Trial& t, const Form& form);
    HeaderReader header = nullptr;  // a layout's
    ServiceRead (*service)(const PaneLines& pane) = nullptr;
};

// A layout reads line 0 when no other layout has: at least two lines, and
// line 0 holds the layout's separator (and none of those tried before it).
bool LayoutMayLook(const Trial& t) { return !t.own && t.pane.count >= 2; }

// A layout's header, then its rows. A layout that reads no table does not
// decide: its report waits for the other forms.
Attempt ReadLayout(Trial& t, const Form& form)
{
    AnalysisReport report = ReadLayoutTable(form.layout, form.header, t.pane, t.acq, t.rs);
    return {std::move(report), t.acq.AcqFaite};
}

// No layout's look holds: why line 0 is no table's header.
Attempt ReadNoLayout(Trial& t, const Form&) { return {NoLayoutReport(t.pane, t.acq), false}; }

// A service's file, once recognised, is read or refused as that service's.
Attempt ReadService(Trial& t, const Form& form)
{
    ServiceRead read = form.service(t.pane);
    if (read.outcome == ServiceRead::Outcome::NotRecognised) return {};
    t.acq.ResetForAnalysis();
    if (read.outcome == ServiceRead::Outcome::Refused) return {Refused(read.table.layout, read.refusal), true};
    return {ReadServiceTable(read.table, t.pane, t.acq, t.rs), true};
}

// Whether the reading of a mended copy stopped further on than that of the
// user's own text: the mend then met what stopped the user's text (a date
// a spreadsheet rewrote), and what stopped the copy is what is left wrong.
bool StoppedFurther(const AnalysisReport& mended, const AnalysisReport& own)
{
    if (mended.stopLine == 0 || own.stopLine == 0) return false;
    return mended.stopLine > own.stopLine || (mended.stopLine == own.stopLine && mended.stopColumn > own.stopColumn);
}

AnalysisReport ReadLayouts(TextLines& lines, const std::vector<int>* numbers, Acquisition& acq,
                           const RegionalSettings& rs);

// The slips of a copy, mended on a copy of the text read by the layouts.
// A mended copy counts only when it reads: a mend is a guess, and a guess
// that fails must not hide what the user's own text gave. So it is read
// into a table of its own, which replaces the user's only when it is
// usable; a copy that stops further on than the user's text says what
// stopped it.
Attempt ReadMended(Trial& t, const Form&)
{
    std::optional<MendedText> mended = MendCopySlips(t.pane, t.rs);
    if (!mended) return {};
    if (!mended->refusal.isEmpty()) return {Refused(Layout::None, mended->refusal), true};
    auto guess = std::make_unique<Acquisition>();
    guess->ResetForAnalysis();
    guess->DonneesSauvees = t.acq.DonneesSauvees;
    AnalysisReport report = ReadLayouts(mended->lines, &mended->numbers, *guess, t.rs);
    // A copy that reads a table where the user's text read none (blank
    // lines above it) says what is wrong with that table.
    const bool readFurther = report.countsShown && !t.own->countsShown;
    if (!guess->AcqFaite && !StoppedFurther(report, *t.own) && !readFurther) return {};
    if (guess->AcqFaite) t.acq = std::move(*guess);
    report.lineCount = t.pane.count;
    for (qsizetype i = mended->notes.size() - 1; i >= 0; --i)
        report.warnings.prepend({0, mended->notes[i], true});
    return {std::move(report), true};
}

// Whether the text is the source of a web page: its first line that is
// not blank opens with "<!DOCTYPE html" or "<html".
bool IsWebPageSource(const Trial& t)
{
    for (qsizetype k = 0; k < t.lines.size(); ++k) {
        QStringView line = Trim(t.lines[k]);
        if (line.startsWith(u'\uFEFF')) line = Trim(line.sliced(1));
        if (line.isEmpty()) continue;
        return line.startsWith(u"<!DOCTYPE html", Qt::CaseInsensitive) ||
               line.startsWith(u"<html", Qt::CaseInsensitive);
    }
    return false;
}

// A results page saved by the browser as a web page holds its tags, not
// the text the user saw: the layouts' own reasons would only puzzle.
Attempt ReadWebPageSource(Trial& t, const Form&)
{
    AnalysisReport report = std::move(*t.own);
    report.messages = {{QStringLiteral("Impossible de récupérer les données"),
                        QStringLiteral("ce texte est la source d'une page web (HTML), avec ses balises, et non le "
                                       "texte affiché : ouvrir la page dans le navigateur, tout sélectionner "
                                       "(Ctrl+A) et copier (Ctrl+C) le texte affiché, pour le coller dans "
                                       "Éphémérides ; ou l'enregistrer au format texte")}};
    return {std::move(report), true};
}

bool Holds(const Trial& t, char16_t c) { return t.pane.at(0).contains(QChar(c)); }

// clang-format off
const Form kForms[] = {
    // the four layouts of the IMCCE's page and tables, by line 0
    {Layout::Tab, Family::Layout, [](const Trial& t) { return LayoutMayLook(t) && Holds(t, u'\t'); },
     ReadLayout, ReadTabHeader},
    {Layout::Semicolon, Family::Layout, [](const Trial& t) { return LayoutMayLook(t) && Holds(t, u';'); },
     ReadLayout, ReadSemicolonHeader},
    {Layout::Comma, Family::Layout, [](const Trial& t) { return LayoutMayLook(t) && Holds(t, u','); },
     ReadLayout, ReadCommaHeader},
    {Layout::ImccePage, Family::Layout,
     [](const Trial& t) { return LayoutMayLook(t) && Holds(t, u' ') && IsImccePage(t.pane); },
     ReadLayout, ReadImccePageHeader},
    {Layout::ImcceText, Family::Layout, [](const Trial& t) { return LayoutMayLook(t) && Holds(t, u' '); },
     ReadLayout, ReadImcceTextHeader},
    {Layout::None, Family::Layout, [](const Trial& t) { return !t.own; }, ReadNoLayout},
    // the services' files, by their header lines
    {Layout::MiriadeVoTable, Family::Service, [](const Trial& t) { return LooksLikeVoTable(t.pane); },
     ReadService, nullptr, ReadMiriadeVoTable},
    {Layout::MiriadeCsv, Family::Service, [](const Trial& t) { return LooksLikeMiriadeCsv(t.pane); },
     ReadService, nullptr, ReadMiriadeCsv},
    {Layout::MiriadeText, Family::Service, [](const Trial& t) { return LooksLikeMiriadeText(t.pane); },
     ReadService, nullptr, ReadMiriadeText},
    {Layout::Horizons, Family::Service, [](const Trial& t) { return LooksLikeHorizons(t.pane); },
     ReadService, nullptr, ReadHorizons},
    // the slips of a copy, mended for the layouts
    {Layout::None, Family::Other, [](const Trial&) { return true; }, ReadMended},
    // what is no table at all
    {Layout::None, Family::Other, IsWebPageSource, ReadWebPageSource},
};
// clang-format on

// A text that does not convert stops the form's reading; it decides as the
// form's failure would: a layout's waits for the other forms.
Attempt Try(const Form& form, Trial& t)
{
    try {
        return form.read(t, form);
    } catch (const ConversionError& e) {
        return {Stopped(form.layout, e, t.acq), form.family != Family::Layout};
    }
}

// The forms of the family, or all, in order, until one decides.
AnalysisReport TryForms(Trial& t, bool layoutsOnly)
{
    if (t.pane.count >= 2) RepairAccents(t.lines);
    for (const Form& form : kForms) {
        if (layoutsOnly && form.family != Family::Layout) break;
        if (!form.looks(t)) continue;
        Attempt attempt = Try(form, t);
        if (attempt.decides) return std::move(attempt.report);
        if (form.family == Family::Layout) t.own = std::move(attempt.report);
    }
    return std::move(*t.own);
}

// The layouts alone, on a text (a mended copy) whose lines carry the
// numbers of the user's.
AnalysisReport ReadLayouts(TextLines& lines, const std::vector<int>* numbers, Acquisition& acq,
                           const RegionalSettings& rs)
{
    Trial t{lines, PaneLines(lines, numbers), acq, rs};
    return TryForms(t, true);
}

}  // namespace

AnalysisReport AnalyseMemo(QStringList& lines, Acquisition& acq, const RegionalSettings& rs)
{
    TextLines text(lines);
    AnalysisReport report = AnalyseMemo(text, acq, rs);
    if (text.Revision() != 0) lines = text.ToStringList();
    return report;
}

AnalysisReport AnalyseMemo(TextLines& lines, Acquisition& acq, const RegionalSettings& rs)
{
    acq.ResetForAnalysis();
    Trial t{lines, PaneLines(lines), acq, rs};
    AnalysisReport report = TryForms(t, false);
    report.usable = acq.AcqFaite;
    return report;
}

}  // namespace eph
