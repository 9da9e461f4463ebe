#pragma once
// The main window: a toolbar of eight commands, the text pane, the help
// text and the status bar. It holds the acquisition state, puts text into
// the pane, runs the analysis and shows its report; the decoding, the rules
// and the document live below it, in decode/ and transfer/.

#include "app/clipboard_watch.h"
#include "decode/analyse.h"
#include "model/acquisition.h"
#include "model/regional_settings.h"
#include "request/answer_cache.h"
#include "request/ask.h"
#include "transfer/document.h"
#include "transfer/link/mesurane_link.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QSettings;
class QShortcut;
class QPlainTextEdit;
class QTabWidget;
class QTimer;

namespace eph {

// The caption of the command that says where Mesurane is.
inline const QString kChooseMesurane = QStringLiteral("Choisir Mesurane…");

class PaneFiller;
class Question;
struct QuestionResult;
class PreviewPane;
class TAboutBox;
class TConstanteDlg;
class TFormDDE;
struct LinkPlace;
class UserDialogs;

// The web pages the program opens; set by the build.
struct WebPages {
    QUrl imcceForm;   // the IMCCE ephemeris form
    QUrl updatePage;  // the maker's update page, or empty
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Creates the window, then the about box, the link's holder and the
    // destination dialog, in this order.
    TMainForm(const RegionalSettings& rs, UserDialogs& dialogs, const WebPages& pages, const LinkPlace& link,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    const Acquisition& Acq() const { return m_acq; }
    const PreviewPane& Preview() const { return *m_preview; }
    TFormDDE& FormDDE() { return *m_formDDE; }
    bool WatchActive() const { return m_watch.IsActive(); }

    // Reads a file into the pane and analyses it ("Ouvrir...", a dropped
    // file, a file named on the command line).
    void OpenFile(const QString& path);
    // One tick of the clipboard watch.
    void TimerTimer();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QClipboard* Clipboard() { return QGuiApplication::clipboard(); }
    // The commands of the toolbar, by the names the design gives them.
    void BDLbtnClick();         // "IMCCE": the ephemeris form in the browser, then the clipboard watch
    void CalculBtnClick();      // "Calculer…": an ephemeris asked of Miriade or JPL Horizons
    void PasteBtnClick();       // "Coller": the clipboard's text into the pane
    void FichierOuvrirClick();  // "Ouvrir...": a file into the pane
    void ExemplesBtnClick();    // "Exemples": one of the examples into the pane
    void RadianBtnClick();      // "Degré"/"Radian": the unit of the angles sent
    void RegSaveBtnClick();     // "Mesurane": the table to Mesurane
    void RazBtnClick();         // "RàZ": the pane and the table emptied
    void AboutItemClick();      // "A propos...": the about box
    void ExitItemClick();       // "Quitter": asks about an unsent table, then closes
    // "Choisir Mesurane…" (the about box, a right click on "Mesurane", the
    // box of a failed send): true when a usable program was chosen.
    bool ChooseMesuraneClick();
    // When the window first takes the focus: the clipboard is emptied.
    void FormActivate();
    // Another program asked the program's own topic: the window comes
    // forward.
    void ServeurDDEExecuteMacro();

    // Runs a command; a conversion error ends it here (a value the document
    // cannot carry): the buttons are refreshed and the message shown, and
    // nothing crosses the event loop.
    void Guarded(const std::function<void()>& command);
    AngleUnit Unit() const;
    void UpdateButtons();
    void ShowWatch(bool active);
    void ClearCounts();
    // Puts the document for Mesurane on the clipboard, as Unicode text, and
    // returns it.
    QString SaveClipBoard();

    void CreateActions();
    void CreateWidgets();
    // Puts lines into the pane and analyses them; a table asked of a
    // service is titled by its request.
    void LoadPane(TextLines lines, const EphemerisRequest* asked = nullptr);
    // The question to a service, and its answer.
    void Ask(const EphemerisRequest& request, const QString& typed);
    void Answered(const QuestionResult& result);
    // The failure of a question: said, with what is left to do (an answer
    // kept from before, the request's address to copy).
    void QuestionFailed(const QuestionResult& result);
    void LoadExample(const QString& resource, const QString& name);
    void SetUpQuestions();
    // Another table is asked for (a paste, a file, an example, "RàZ"): a
    // service's answer still awaited would replace it.
    void CancelQuestion();
    QString Title() const;
    AnalysisReport Analyse();
    void ShowReport(const AnalysisReport& report);
    // One send of the document on the clipboard; a failure other than an
    // unreachable Mesurane is said here.
    TransferOutcome SendDocument(const QString& document);
    // `rejected`: a program chosen that did not answer, forgotten.
    bool OfferMesuraneChoice(const QString& rejected = QString());

    const RegionalSettings& m_rs;
    UserDialogs& m_dialogs;
    WebPages m_pages;
    Acquisition m_acq;
    // The pane's lines, as the analysis reads them (and repairs them).
    TextLines m_paneLines;
    bool m_activated = false;
    // What the pane holds, for the title: a file's name or "presse-papiers".
    QString m_loaded;
    // The request whose answer the pane holds, if it is one.
    std::optional<EphemerisRequest> m_asked;
    QSettings* m_settings = nullptr;
    Question* m_question = nullptr;
    QShortcut* m_cancelQuestion = nullptr;
    AnswerCache m_cache;

    ClipboardWatch m_watch;
    // The toolbar's actions, left to right.
    QAction* m_imcce = nullptr;
    QAction* m_calcul = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_open = nullptr;
    QAction* m_examples = nullptr;
    QAction* m_radian = nullptr;
    QAction* m_regSave = nullptr;
    QAction* m_raz = nullptr;
    QAction* m_about = nullptr;
    QAction* m_exit = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    // Shows m_paneLines in the pane, piece by piece.
    PaneFiller* m_paneFill = nullptr;
    QPlainTextEdit* m_memoAide = nullptr;
    QTabWidget* m_tabs = nullptr;
    PreviewPane* m_preview = nullptr;
    QLabel* m_panels[3] = {};
    QLabel* m_watchPanel = nullptr;
    TAboutBox* m_aboutBox = nullptr;
    std::unique_ptr<TFormDDE> m_formDDE;
    TConstanteDlg* m_constanteDlg = nullptr;
    // A transfer waits for Mesurane running the event loop: no second one
    // starts meanwhile.
    bool m_transferring = false;
};

}  // namespace eph
