#include "app/main_form.h"

#include "app/about_box.h"
#include "app/constante_dlg.h"
#include "app/form_dde.h"
#include "app/pane_filler.h"
#include "app/preview.h"
#include "app/send_guard.h"
#include "app/user_dialogs.h"
#include "decode/analyse.h"
#include "decode/input_file.h"
#include "model/conversion_error.h"
#include "transfer/link/wait.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

// The images are compiled into this static library, which must register
// them itself.
// The images and the examples, compiled into the static library.
static void InitImages()
{
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(examples);
}

namespace eph {

namespace {

const QString kTitle = QStringLiteral("Lecture d'un fichier d'éphémérides");
const QString kImcceHint = QStringLiteral("Institut de Mécanique Céleste et de Calcul des Ephémérides");

// The six lines of instructions under the pane.
const char16_t* const kHelpLines[] = {
    u"Accéder d'abord à l'institut de mécanique céleste et de calcul des éphémérides (IMCCE)",
    u"Ne surtout pas utiliser Edge comme explorateur",
    u"Renseigner le formulaire, cliquer sur \"Calculer\"",
    u"Dans l'explorateur, sélectionner tout (Ctrl+A) puis copier (Ctrl+C)",
    u"Si nécessaire, dans le logiciel, cliquer sur le bouton \"Coller\" ",
    u"Cliquer pour finir sur \"Mesurane\"",
};

// A command of the toolbar: the button's name in the design, where the
// window keeps its action, and what the button shows and does.
struct Command {
    const char* name;
    QAction* TMainForm::*action;
    const char16_t* caption;
    int image;
    void (TMainForm::*slot)();
    const char* shortcut;
    bool checkable;
    bool enabledAtStart;
    // What it does, for screen readers and the button's tip.
    const char16_t* description;
};

QIcon Image(int index) { return QIcon(QStringLiteral(":/images/%1.svg").arg(index, 2, 10, QChar(u'0'))); }

}  // namespace

TMainForm::TMainForm(const RegionalSettings& rs, UserDialogs& dialogs, const WebPages& pages, const LinkPlace& link,
                     QWidget* parent)
    : QMainWindow(parent), m_rs(rs), m_dialogs(dialogs), m_pages(pages), m_watch(Clipboard())
{
    InitImages();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kTitle);
    setAcceptDrops(true);
    CreateActions();
    CreateWidgets();
    connect(&m_watch, &ClipboardWatch::Filled, this, [this] { Guarded([this] { PasteBtnClick(); }); });
    m_aboutBox = new TAboutBox(m_dialogs, m_pages.updatePage, this);
    m_formDDE = std::make_unique<TFormDDE>(link);
    m_settings = link.settings;
    SetUpQuestions();
    connect(m_aboutBox, &TAboutBox::ChooseMesurane, this, [this] { ChooseMesuraneClick(); });
    connect(m_formDDE.get(), &TFormDDE::ServeurDDEExecuteMacro, this, &TMainForm::ServeurDDEExecuteMacro);
    // Our own service could not start: said once in the status bar, and
    // for good in the about box.
    if (!m_formDDE->ServerError().isEmpty()) {
        const QString note = QStringLiteral(
                                 "Service du programme arrêté (les autres programmes ne peuvent pas rappeler cette "
                                 "fenêtre) : ") +
                             m_formDDE->ServerError();
        statusBar()->showMessage(note, 15000);
        m_aboutBox->SetServiceNote(note);
    }
    m_constanteDlg = new TConstanteDlg(this);

    resize(767, 460);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm()
{
    m_formDDE.reset();
    // The preview reads the acquisition state in place: its widgets go
    // before the state does, not after it with the window's other children.
    delete takeCentralWidget();
}

void TMainForm::CreateActions()
{
    QToolBar* toolBar = addToolBar(QStringLiteral("ToolBar1"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(20, 20));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setStyleSheet(QStringLiteral(
        "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dde4ec); "
        "border-bottom: 1px solid #b8c2cc; }"));
    // The toolbar, left to right: one line per button.
    const Command commands[] = {
        {"BdlBtn", &TMainForm::m_imcce, u"IMCCE", 5, &TMainForm::BDLbtnClick, "Ctrl+I", false, true,
         u"Ouvre le formulaire de l'IMCCE dans le navigateur, puis surveille le presse-papiers"},
        {"CalculBtn", &TMainForm::m_calcul, u"Calculer…", 12, &TMainForm::CalculBtnClick, "Ctrl+K", false, true,
         u"Demande une éphéméride à Miriade (IMCCE) ou à JPL Horizons (NASA)"},
        {"PasteBtn", &TMainForm::m_paste, u"Coller", 1, &TMainForm::PasteBtnClick, "Ctrl+V", false, true,
         u"Colle le presse-papiers dans le volet et l'analyse"},
        {"ToolButton2", &TMainForm::m_open, u"Ouvrir...", 2, &TMainForm::FichierOuvrirClick, "Ctrl+O", false, true,
         u"Lit un fichier .txt, .csv ou une VOTable .xml"},
        {"ExemplesBtn", &TMainForm::m_examples, u"Exemples", 13, &TMainForm::ExemplesBtnClick, "Ctrl+E", false, true,
         u"Ouvre un des exemples gardés dans le programme"},
        {"RadianBtn", &TMainForm::m_radian, u"Degré", 11, &TMainForm::RadianBtnClick, "Ctrl+D", true, true,
         u"Unité des angles envoyés : degrés, ou radians quand le bouton est enfoncé"},
        {"RegSaveBtn", &TMainForm::m_regSave, u"Mesurane", 0, &TMainForm::RegSaveBtnClick, "Ctrl+M", false, false,
         u"Envoie le tableau lu à Mesurane"},
        {"RazBtn", &TMainForm::m_raz, u"RàZ", 8, &TMainForm::RazBtnClick, "Ctrl+R", false, false,
         u"Vide le volet et le presse-papiers, et surveille de nouveau le presse-papiers"},
        {"ToolButton3", &TMainForm::m_about, u"A propos...", 6, &TMainForm::AboutItemClick, "F1", false, true,
         u"Nom, version et crédits du programme"},
        {"ToolButton1", &TMainForm::m_exit, u"Quitter", 3, &TMainForm::ExitItemClick, "Ctrl+Q", false, true,
         u"Ferme le programme, après avoir proposé d'envoyer un tableau non envoyé"},
    };
    for (const Command& c : commands) {
        auto* action = new QAction(Image(c.image), QString::fromUtf16(c.caption), this);
        action->setObjectName(QString::fromLatin1(c.name));
        // The caption shows whole under the image ("Ouvrir...", not "Ouvrir").
        action->setIconText(action->text());
        action->setCheckable(c.checkable);
        action->setEnabled(c.enabledAtStart);
        if (c.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        const auto slot = c.slot;
        connect(action, &QAction::triggered, this, [this, slot] { Guarded([this, slot] { (this->*slot)(); }); });
        toolBar->addAction(action);
        const QString description = QString::fromUtf16(c.description);
        action->setStatusTip(description);
        action->setToolTip(
            QStringLiteral("%1 (%2)").arg(description, action->shortcut().toString(QKeySequence::NativeText)));
        if (QWidget* button = toolBar->widgetForAction(action)) {
            button->setObjectName(QString::fromLatin1(c.name));
            button->setFixedSize(65, 42);
            button->setAccessibleName(action->text());
            button->setAccessibleDescription(description);
        }
        this->*c.action = action;
    }
    // A right click on "Mesurane" (once a table is read; the about box
    // offers it always) says where Mesurane is.
    auto* choose = new QAction(kChooseMesurane, this);
    choose->setObjectName(QStringLiteral("ChoisirMesurane"));
    connect(choose, &QAction::triggered, this, [this] { ChooseMesuraneClick(); });
    if (QWidget* send = toolBar->widgetForAction(m_regSave)) {
        send->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(send, &QWidget::customContextMenuRequested, this, [send, choose](const QPoint& at) {
            QMenu menu;
            menu.addAction(choose);
            menu.exec(send->mapToGlobal(at));
        });
    }
    m_imcce->setToolTip(kImcceHint);
    // The hint shows in the title while the pointer rests on "IMCCE".
    toolBar->widgetForAction(m_imcce)->installEventFilter(this);
}

void TMainForm::CreateWidgets()
{
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setAccessibleName(QStringLiteral("Texte lu"));
    m_memo->setAccessibleDescription(QStringLiteral("Le texte collé ou ouvert, tel que le programme l'analyse"));
    // The pane is read-only and filled in pieces: no undo to record.
    m_memo->setUndoRedoEnabled(false);
    m_paneFill = new PaneFiller(m_memo, this);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The pane shows what was pasted or opened; "Coller" and a new file
    // replace it, so Ctrl+V reaches "Coller" rather than the pane.
    m_memo->setReadOnly(true);
    m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_memo->setAcceptDrops(false);
    // Tab stops wide enough for a date-time with milliseconds, so that the
    // columns of a copied page stay under their headings.
    m_memo->setTabStopDistance(m_memo->fontMetrics().horizontalAdvance(QStringLiteral("2024-12-25T00:00:00.000  ")));

    m_preview = new PreviewPane(m_acq, m_rs);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_tabs->setAccessibleName(QStringLiteral("Texte et données"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(m_memo, QStringLiteral("Texte"));
    m_tabs->addTab(m_preview, QStringLiteral("Données"));

    m_memoAide = new QPlainTextEdit;
    m_memoAide->setObjectName(QStringLiteral("MemoAide"));
    m_memoAide->setAccessibleName(QStringLiteral("Aide"));
    QStringList help;
    for (const char16_t* line : kHelpLines)
        help << QString::fromUtf16(line);
    m_memoAide->setPlainText(help.join(u'\n'));
    m_memoAide->setEnabled(false);
    // Greyed as secondary, yet readable: dark grey on the window's light
    // background (about 7:1), where the style's disabled grey gives 1.6:1.
    QPalette aide = m_memoAide->palette();
    aide.setColor(QPalette::Disabled, QPalette::Text, QColor(0x55, 0x55, 0x55));
    aide.setColor(QPalette::Disabled, QPalette::Base, QColor(0xf4, 0xf4, 0xf4));
    m_memoAide->setPalette(aide);
    m_memoAide->setFixedHeight(132);
    m_memoAide->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_memoAide);
    setCentralWidget(central);
    // The help is for getting a table: folded away while the "Données" tab
    // shows, which then has the room for its columns, its rows and its
    // graph at the window's own size.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) { m_memoAide->setVisible(tab == 0); });

    // The panels' widths; a panel widens for a longer text ("10015 lignes"),
    // which would otherwise show cut.
    static constexpr int kPanelWidths[3] = {60, 80, 50};
    for (int p = 0; p < 3; ++p) {
        m_panels[p] = new QLabel;
        m_panels[p]->setObjectName(QStringLiteral("StatusPanel%1").arg(p));
        static const char16_t* const kPanelNames[3] = {u"Nombre de lignes", u"Nombre de données", u"Avertissements"};
        m_panels[p]->setAccessibleName(QString::fromUtf16(kPanelNames[p]));
        m_panels[p]->setMinimumWidth(kPanelWidths[p]);
        m_panels[p]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(m_panels[p]);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // The clipboard watch's state, at all times: a teacher who copies a new
    // page after a paste sees that nothing watches, and how to watch again.
    m_watchPanel = new QLabel;
    m_watchPanel->setObjectName(QStringLiteral("WatchPanel"));
    m_watchPanel->setAccessibleName(QStringLiteral("Surveillance du presse-papiers"));
    m_watchPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addPermanentWidget(m_watchPanel);
    ShowWatch(false);
    connect(&m_watch, &ClipboardWatch::ActiveChanged, this, &TMainForm::ShowWatch);
}

void TMainForm::ShowWatch(bool active)
{
    m_watchPanel->setText(active ? QStringLiteral("Surveillance du presse-papiers")
                                 : QStringLiteral("Presse-papiers non surveillé : « RàZ » le surveille"));
    m_watchPanel->setToolTip(active ? QStringLiteral("Une page copiée (plus de 128 caractères) est collée d'elle-même")
                                    : QStringLiteral("« IMCCE » ou « RàZ » surveillent de nouveau le presse-papiers"));
}

AngleUnit TMainForm::Unit() const { return m_radian->isChecked() ? AngleUnit::Radians : AngleUnit::Degrees; }

void TMainForm::Guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const ConversionError& e) {
        UpdateButtons();
        m_dialogs.ShowMessage(this, e.Full());
    }
}

// --- Getting a table -------------------------------------------------------

void TMainForm::BDLbtnClick()
{
    m_watch.Stop();
    if (!m_dialogs.OpenUrl(m_pages.imcceForm)) {
        // The address, for the user to open it by hand.
        m_dialogs.ShowMessage(this, QStringLiteral("Impossible d'accéder au Bureau des Longitudes\n"
                                                   "Ouvrir cette adresse dans un navigateur : ") +
                                        m_pages.imcceForm.toString());
        return;
    }
    m_watch.Start();
    Clipboard()->setText(QString());
}

void TMainForm::TimerTimer() { m_watch.Tick(); }

void TMainForm::PasteBtnClick()
{
    m_watch.Stop();
    CancelQuestion();
    m_loaded = QStringLiteral("presse-papiers");
    LoadPane(TextLines(Clipboard()->text()));
}

void TMainForm::FichierOuvrirClick()
{
    const QString path = m_dialogs.OpenFileName(this);
    if (!path.isEmpty()) OpenFile(path);
}

void TMainForm::OpenFile(const QString& path)
{
    // A file chosen is the table the user wants: the watch must not paste
    // over it (as "Coller" stops it too), nor a service's answer.
    m_watch.Stop();
    CancelQuestion();
    TextFile file;
    try {
        file = ReadTextFile(path);
    } catch (const std::bad_alloc&) {
        // A file too large for the memory left: refused, the pane as it was.
        file = TextFile{};
        file.error = QStringLiteral("Mémoire insuffisante");
        file.detail = QStringLiteral(
            "le fichier est trop grand pour la mémoire libre de cet ordinateur : le couper en plusieurs fichiers "
            "(au plus 10001 lignes de données chacun), ou fermer d'autres programmes");
    }
    if (!file.ok) {
        // The pane keeps its text.
        QString message = file.error + QStringLiteral(" : ") + QDir::toNativeSeparators(path);
        if (!file.detail.isEmpty()) message += u'\n' + file.detail;
        m_dialogs.ShowMessage(this, message);
        return;
    }
    m_loaded = QFileInfo(path).fileName();
    LoadPane(std::move(file.lines));
}

namespace {
// The wait cursor while a long text is shown and analysed (a 50 MB paste
// takes about two seconds), restored however the command ends.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
}  // namespace

// The title says what the pane holds: a file's name, or the clipboard.
QString TMainForm::Title() const { return m_loaded.isEmpty() ? kTitle : kTitle + QStringLiteral(" — ") + m_loaded; }

void TMainForm::LoadPane(TextLines lines, const EphemerisRequest* asked)
{
    if (asked)
        m_asked = *asked;
    else
        m_asked.reset();
    setWindowTitle(Title());
    AnalysisReport report;
    {
        const WaitCursor wait;
        m_paneLines = std::move(lines);
        m_paneFill->Show(m_paneLines);
        report = Analyse();
    }
    ShowReport(report);
    // A service's answer is raw text (a VOTable's XML): its table is what
    // the teacher asked for.
    if (asked && report.usable) m_tabs->setCurrentIndex(1);
}

AnalysisReport TMainForm::Analyse()
{
    // The repairs of the analysis are written back into the pane.
    const int before = m_paneLines.Revision();
    const AnalysisReport report = AnalyseMemo(m_paneLines, m_acq, m_rs);
    // A table newly read has not been sent, whatever went before.
    if (report.usable) m_acq.DonneesSauvees = false;
    if (report.usable && m_asked) {
        m_acq.Titre = RequestTitle(*m_asked);
        m_acq.Commentaire = RequestComment(*m_asked);
    }
    if (m_paneLines.Revision() != before) m_paneFill->Show(m_paneLines);
    return report;
}

void TMainForm::UpdateButtons()
{
    m_regSave->setEnabled(m_acq.AcqFaite);
    m_raz->setEnabled(m_acq.AcqFaite || !m_memo->document()->isEmpty());
}

// --- The other commands ------------------------------------------------------

void TMainForm::RadianBtnClick()
{
    // Down: angles are sent in radians. Nothing is recomputed but the
    // preview, which shows the values as they will be sent.
    const bool radians = m_radian->isChecked();
    m_radian->setText(radians ? QStringLiteral("Radian") : QStringLiteral("Degré"));
    m_radian->setIconText(m_radian->text());
    m_radian->setIcon(Image(radians ? 10 : 11));
    if (QWidget* button = findChild<QToolBar*>()->widgetForAction(m_radian))
        button->setAccessibleName(m_radian->text());
    if (m_acq.AcqFaite) m_preview->ShowTable(Unit(), m_preview->Notes());
}

void TMainForm::ServeurDDEExecuteMacro()
{
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TMainForm::RazBtnClick()
{
    CancelQuestion();
    Clipboard()->setText(QString());
    m_paneFill->Clear();
    m_paneLines = TextLines();
    m_acq.KeepOwnValues();
    m_watch.Start();
    // The table read stays, and "Mesurane" still sends it: the tab says
    // which table that is.
    if (m_acq.AcqFaite) {
        m_tabs->setTabText(1, QStringLiteral("Données (dernier tableau lu)"));
        m_tabs->setTabToolTip(1, QStringLiteral("Le volet est vide, mais « Mesurane » enverrait encore ce tableau"));
    }
}

void TMainForm::AboutItemClick()
{
    m_aboutBox->SetMesuraneNote(m_formDDE->WhereMesurane());
    m_dialogs.Exec(*m_aboutBox);
}

void TMainForm::ExitItemClick()
{
    if (m_acq.AcqFaite && !m_acq.DonneesSauvees &&
        m_dialogs.Confirm(this, QStringLiteral("Sauvegarde"),
                          QStringLiteral("Le tableau lu n'a pas été envoyé à Mesurane. « Oui » l'envoie avant de "
                                         "quitter ; « Non » quitte sans l'envoyer.")))
        Guarded([this] { RegSaveBtnClick(); });
    close();
}

// --- Window events -----------------------------------------------------------

void TMainForm::FormActivate()
{
    if (m_activated) return;
    m_activated = true;
    Clipboard()->clear();
    UpdateButtons();
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    m_watch.Stop();
    event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().constFirst().isLocalFile())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile()) return;
    event->acceptProposedAction();
    const QString path = urls.constFirst().toLocalFile();
    OpenFile(path);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) setWindowTitle(kImcceHint);
    if (event->type() == QEvent::Leave) setWindowTitle(Title());
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace eph
