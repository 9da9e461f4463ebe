// The window's questions to the services: « Calculer… », its progress in
// the status bar, Échap to cancel, the answer read as a paste, the
// failures said with what is left to do; and « Exemples ».

#include "app/compute_dialog.h"
#include "app/main_form.h"
#include "app/user_dialogs.h"
#include "decode/input_file.h"
#include "request/question.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace eph {

namespace {

// The examples, kept in the program itself: a class without a network can
// still work.
struct Example {
    // File name below ":/examples/". It also serves as the menu action's object name and as the
    // name LoadExample puts after "exemple " in m_loaded.
    const char16_t* resource;
    const char16_t* caption;
};
const Example kExamples[] = {
    {u"imcce-page-mars.txt", u"Mars : la page de résultats de l'IMCCE, copiée"},
    {u"imcce-fichier-jupiter.txt", u"Jupiter : le fichier texte de l'IMCCE"},
    {u"tableau-tabulations.txt", u"Un tableau séparé par des tabulations"},
    {u"tableur-point-virgule.csv", u"Un tableur enregistré en CSV (points-virgules)"},
    {u"tableur-page-copiee.csv", u"La page de l'IMCCE passée par un tableur"},
};

// Both values go through one arg call, which replaces the two markers in a single pass: a title
// that itself contains "%2" stays intact.
QString Kept(const CachedAnswer& a)
{
    return QStringLiteral("%1 (gardée le %2)")
        .arg(a.title, QLocale(QLocale::French).toString(a.when.toLocalTime(), QStringLiteral("d MMMM yyyy à HH:mm")));
}

}  // namespace

// Needs m_examples created and already placed in the toolbar, because widgetForAction looks its
// button up there. It must run before any command that reaches m_question.
void TMainForm::SetUpQuestions()
{
    m_question = new Question(this);
    // Shown without a timeout, so the text stays until the next status or until Answered clears
    // it.
    connect(m_question, &Question::Status, this,
            [this](const QString& text) { statusBar()->showMessage(text + QStringLiteral(" (Échap pour annuler)")); });
    // The result is captured by value, so Answered works on a copy that lives as long as the call,
    // even while a dialog is open.
    connect(m_question, &Question::Finished, this,
            [this](const QuestionResult& r) { Guarded([this, r] { Answered(r); }); });
    m_cancelQuestion = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Enabled only between Ask and Answered; the rest of the time Échap is not taken by the
    // window.
    m_cancelQuestion->setEnabled(false);
    connect(m_cancelQuestion, &QShortcut::activated, m_question, &Question::Cancel);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuExemples"));
    for (const Example& e : kExamples) {
        QAction* a = menu->addAction(QString::fromUtf16(e.caption));
        const QString resource = QString::fromUtf16(e.resource);
        a->setObjectName(resource);
        connect(a, &QAction::triggered, this,
                [this, resource] { Guarded([this, resource] { LoadExample(resource, resource); }); });
    }
    m_examples->setMenu(menu);
    // InstantPopup makes a press on the button open the menu directly instead of triggering the
    // action.
    if (auto* button = qobject_cast<QToolButton*>(findChild<QToolBar*>()->widgetForAction(m_examples)))
        button->setPopupMode(QToolButton::InstantPopup);
}

// Opens the same menu from code, its top left corner at the button's bottom left: (0, height)
// mapped to the screen. popup returns at once; the choice arrives through the triggered signal of
// the chosen entry.
void TMainForm::ExemplesBtnClick()
{
    if (QMenu* menu = m_examples->menu()) {
        if (QWidget* button = findChild<QToolBar*>()->widgetForAction(m_examples))
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    }
}

// Does not touch the button or the shortcut: Answered restores them when Finished arrives.
void TMainForm::CancelQuestion()
{
    if (m_question->Running()) m_question->Cancel();
}

void TMainForm::LoadExample(const QString& resource, const QString& name)
{
    m_watch.Stop();
    CancelQuestion();
    QFile file(QStringLiteral(":/examples/") + resource);
    if (!file.open(QIODevice::ReadOnly)) return;
    m_loaded = QStringLiteral("exemple ") + name;
    LoadPane(DecodeTextFile(file.readAll()));
}

void TMainForm::CalculBtnClick()
{
    // One question at a time: Answered reads its result as that of the question last started.
    if (m_question->Running()) return;
    // The table will come from the service: the watch must not take the
    // address the dialog may copy for a page to read.
    m_watch.Stop();
    TCalculDlg dialog(m_settings, this);
    if (m_dialogs.Exec(dialog) != QDialog::Accepted) return;
    dialog.Save();
    Ask(dialog.Request(), dialog.TypedBody());
}

// Called for a new request and again from Answered once a body is chosen among several. It returns
// without the answer, which comes later through Finished.
void TMainForm::Ask(const EphemerisRequest& request, const QString& typed)
{
    // The answer is the table the user wants: the watch must not paste
    // over it.
    m_watch.Stop();
    m_calcul->setEnabled(false);
    m_cancelQuestion->setEnabled(true);
    m_question->Start(request, typed);
}

void TMainForm::Answered(const QuestionResult& r)
{
    // Reset before the switch, for every outcome: the Choose case may call Ask, which sets both
    // the other way, and a reset after it would undo that.
    m_calcul->setEnabled(true);
    m_cancelQuestion->setEnabled(false);
    statusBar()->clearMessage();
    switch (r.outcome) {
    case QuestionResult::Outcome::Table: {
        // Stored before the analysis, so the answer is kept even if LoadPane ends in a conversion
        // error caught by Guarded.
        m_cache.Store(r.url, RequestTitle(r.request), r.body);
        m_loaded = RequestTitle(r.request);
        LoadPane(DecodeTextFile(r.body), &r.request);
        return;
    }
    case QuestionResult::Outcome::Choose: {
        QStringList items;
        for (const BodyMatch& m : r.matches)
            items << m.Description();
        // The items follow the order of r.matches, so the index serves both: the third line gives
        // 2, hence r.matches[2]. A negative index means nothing was chosen, and the pane keeps its
        // content.
        const int chosen =
            m_dialogs.ChooseItem(this, QStringLiteral("Plusieurs corps portent ce nom : lequel demander ?"), items);
        if (chosen < 0) return;
        // A copy with only the body replaced; the rest of the request stays as asked.
        EphemerisRequest named = r.request;
        named.body = r.matches[chosen].body;
        Ask(named, named.body.label);
        return;
    }
    case QuestionResult::Outcome::Cancelled:
        statusBar()->showMessage(QStringLiteral("Demande annulée"), 5000);
        return;
    case QuestionResult::Outcome::Failed:
        QuestionFailed(r);
        return;
    }
}

// Tries the offers in order: the kept answer to this request, the recent answers, the address to
// copy, then the bare message. Each branch returns, so the failure is told once.
void TMainForm::QuestionFailed(const QuestionResult& r)
{
    QString message = QStringLiteral("Impossible de récupérer les données\n") + r.error;
    // A class without network still has tables to work on.
    if (r.offline)
        message += QStringLiteral(
            "\nSans réseau : « Exemples » ouvre des tableaux tout faits, et « Ouvrir… » un tableau enregistré.");
    // The same request answered before: offered as it was, when the
    // service could not answer (not when it refused the request).
    if (r.unreachable && r.url.isValid()) {
        if (const std::optional<CachedAnswer> kept = m_cache.Find(r.url)) {
            if (m_dialogs.MessageWithChoice(
                    this,
                    message + QStringLiteral("\n\nUne réponse à la même demande est gardée : ") + Kept(*kept) + u'.',
                    QStringLiteral("Ouvrir la réponse gardée"))) {
                m_loaded = kept->title + QStringLiteral(" (réponse gardée)");
                // The kept answer has the same address as the failed question, so the present
                // request can title it. An answer picked from the recent ones belongs to another
                // request and is loaded without one.
                LoadPane(DecodeTextFile(kept->body), &r.request);
            }
            return;
        }
    }
    // Left empty when the service did answer, for instance with a refusal: the function then goes
    // straight to the address.
    const QList<CachedAnswer> recent = r.unreachable ? m_cache.Recent() : QList<CachedAnswer>();
    if (!recent.isEmpty()) {
        if (!m_dialogs.MessageWithChoice(this, message, QStringLiteral("Ouvrir une réponse gardée…"))) return;
        QStringList items;
        for (const CachedAnswer& a : recent)
            items << Kept(a);
        const int chosen =
            m_dialogs.ChooseItem(this, QStringLiteral("Les réponses gardées des demandes récentes :"), items);
        if (chosen < 0) return;
        if (const std::optional<CachedAnswer> kept = m_cache.Load(recent[chosen])) {
            m_loaded = kept->title + QStringLiteral(" (réponse gardée)");
            LoadPane(DecodeTextFile(kept->body));
        }
        return;
    }
    if (r.url.isValid()) {
        // The box shows the address in readable form; the clipboard gets it fully encoded, a space
        // becoming %20, so that it can be pasted elsewhere.
        if (m_dialogs.MessageWithChoice(this,
                                        message + QStringLiteral("\n\nAdresse de la demande : ") + r.url.toString(),
                                        QStringLiteral("Copier l'adresse")))
            Clipboard()->setText(r.url.toString(QUrl::FullyEncoded));
        return;
    }
    m_dialogs.ShowMessage(this, message);
}

}  // namespace eph
