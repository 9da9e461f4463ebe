// The main window, driven through its actions as a user would, on the
// offscreen platform: getting a table, the counts, the boxes, the title,
// the files, the help and the boxes' language.

#include "window_support.h"

#include <QAccessible>
#include <QDir>
#include <QFileDialog>
#include <QMap>
#include <QTreeView>
#include <QHeaderView>
#include <QToolBar>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <random>

#include <utime.h>

using namespace eph;
using namespace eph::test;

namespace {

TEST(MainFormTest, StartsWithItsControlsInPlace)
{
    Window w;
    EXPECT_EQ(w.form.windowTitle(), u"Lecture d'un fichier d'éphémérides");
    const QStringList captions{"IMCCE", "Coller", "Ouvrir...", "Degré", "Mesurane", "RàZ", "A propos...", "Quitter"};
    const char* names[] = {"BdlBtn", "PasteBtn", "ToolButton2", "RadianBtn",
                           "RegSaveBtn", "RazBtn", "ToolButton3", "ToolButton1"};
    // Captions and object names are paired by index, so both lists must keep the same order and
    // length. Indices 4 and 5, "Mesurane" and "RàZ", are the two commands that start disabled,
    // before a table has been read.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(w.Action(names[i])->text(), captions[i]);
        EXPECT_EQ(w.Enabled(names[i]), i != 4 && i != 5);
        auto* button = w.form.findChild<QToolButton*>(QString::fromLatin1(names[i]));
        // Ends the test here if the button is missing, since the next lines dereference it.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(65, 42));
        EXPECT_EQ(button->iconSize(), QSize(20, 20));
        EXPECT_FALSE(w.Action(names[i])->icon().isNull());
    }
    EXPECT_TRUE(w.Action("RadianBtn")->isCheckable());
    EXPECT_FALSE(w.Action("RadianBtn")->isChecked());
    auto* help = w.form.findChild<QPlainTextEdit*>(QStringLiteral("MemoAide"));
    EXPECT_FALSE(help->isEnabled());
    EXPECT_EQ(help->height(), 132);
    // Splitting on line ends gives one piece more than there are line ends, so six pieces mean
    // five line ends.
    EXPECT_EQ(help->toPlainText().split(u'\n').size(), 6);
    EXPECT_TRUE(help->toPlainText().contains(u"cliquer sur le bouton \"Coller\" \n"));
    EXPECT_FALSE(w.form.WatchActive());
    EXPECT_FALSE(w.form.Acq().AcqFaite);
    EXPECT_EQ(w.form.size(), QSize(767, 460));
}

TEST(MainFormTest, PasteShowsTheCountsEnablesTheButtonsAndFillsThePreview)
{
    Window w;
    w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
    EXPECT_TRUE(w.Pane().startsWith(u"Aller au contenu principal\nLogo IMCCE"));
    EXPECT_EQ(w.Panel(0), u"30 lignes");
    EXPECT_EQ(w.Panel(1), u"12 données");
    EXPECT_TRUE(w.Enabled("RegSaveBtn"));
    EXPECT_TRUE(w.Enabled("RazBtn"));
    EXPECT_TRUE(w.dialogs.messages.isEmpty());

    const RowsModel& rows = w.form.Preview().Rows();
    EXPECT_EQ(rows.rowCount(), 12);
    EXPECT_EQ(rows.columnCount(), 8);  // t α δ r Vmag Phase Elong, then Date
    EXPECT_EQ(rows.headerData(1, Qt::Horizontal).toString(), u"α\n°");  // read in hours, sent in degrees
    EXPECT_EQ(rows.headerData(7, Qt::Horizontal).toString(), u"Date");
    // The heading is in degrees although the page gives hours: one hour is 15°, so 120,05144° was
    // read as about 8,00343 h.
    EXPECT_EQ(w.Cell(0, 1), u"120,05144");
    EXPECT_EQ(w.Cell(1, 0), u"0,25");
    EXPECT_EQ(w.Cell(11, 7), u"27 déc. 2024");
    const ChannelsModel& channels = w.form.Preview().Channels();
    // One fewer than the eight columns of the rows table: the Date column is shown there but is
    // not a channel.
    EXPECT_EQ(channels.rowCount(), 7);
    EXPECT_EQ(channels.data(channels.index(1, 4)).toString(), u"envoyée");

    // The graph the document suggests is drawn once the tab shows.
    w.form.show();
    w.form.findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(1);
    EXPECT_EQ(w.form.Preview().GraphTitle(), u"Graphe polaire : α, r");
}

// A table of thousands of rows: the status bar's counts show whole.
TEST(MainFormTest, TheCountsOfALargeTableShowWhole)
{
    Window w;
    w.form.show();
    const QString page = QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt")));
    // The page is cut in three: the text before the first "2024-", the data rows, and the rest
    // from the first blank line on. The +1 keeps one line end after the last row, without which
    // each repeated block would run into the next. The fixture's 12 rows, 800 times over, give the
    // 9600 expected below.
    const qsizetype header = page.indexOf(QStringLiteral("2024-"));
    const qsizetype footer = page.indexOf(QStringLiteral("\n\n"), header);
    const QString rows = page.sliced(header, footer - header + 1);
    w.Paste(page.first(header) + rows.repeated(800) + page.sliced(footer));
    EXPECT_EQ(w.Panel(1), u"9600 données");
    // Lets the layout answer the new, longer texts before the widths are measured.
    QCoreApplication::processEvents();
    for (int p : {0, 1}) {
        SCOPED_TRACE(p);
        const auto* panel = w.form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(p));
        // The text is measured in the label's own font and must fit inside its margins. A label
        // that is too narrow still returns its whole text(), so comparing strings alone would not
        // notice the cut.
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
    }
}

// A long text shows whole in the pane, whatever the pieces it comes in:
// lines of every length, one longer than any piece, and no line end last.
TEST(MainFormTest, ThePaneShowsTheWholeTextPieceByPiece)
{
    Window w;
    w.form.show();
    QString text = QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt")));
    // The fixed seed gives the same line lengths on each run, so a failure can be reproduced.
    // Lengths run from 0 to 400, which brings in empty lines too.
    std::mt19937 random(7);
    for (int k = 0; k < 3000; ++k)
        text += QString(std::uniform_int_distribution<int>(0, 400)(random), QChar(u'a' + k % 26)) + u'\n';
    // One line of 614 400 characters, not ASCII, so that a cut made by bytes rather than by
    // characters would show. "fin" has no line end after it, which tests that the last piece is
    // not dropped and that no line end is added.
    text += QStringLiteral("é").repeated(600 * 1024) + u'\n' + QStringLiteral("fin");
    w.Paste(text);
    auto* pane = w.form.findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
    EXPECT_LT(pane->document()->characterCount(), text.size() / 4);  // the rest comes from the event loop
    // QTextDocument counts its final paragraph separator, so an empty document already has one
    // character: hence the -1. Waiting this way also runs the event loop, which the remaining
    // pieces need in order to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->document()->characterCount() - 1 == text.size(); }, 60000));
    EXPECT_EQ(w.Pane(), text);
}

TEST(MainFormTest, WatchPastesOnlyBeyond128Characters)
{
    Window w;
    // The status bar says at all times whether the clipboard is watched.
    auto watchPanel = [&] { return w.form.findChild<QLabel*>(QStringLiteral("WatchPanel"))->text(); };
    const QString unwatched = QStringLiteral("Presse-papiers non surveillé : « RàZ » le surveille");
    EXPECT_EQ(watchPanel(), unwatched);
    w.Trigger("BdlBtn");
    EXPECT_EQ(watchPanel(), u"Surveillance du presse-papiers");
    EXPECT_EQ(w.dialogs.urlsOpened, QList<QUrl>{kImcceForm});
    ASSERT_TRUE(w.form.WatchActive());
    // Starting the watch has emptied the clipboard, so what was copied earlier cannot be taken for
    // the awaited table.
    EXPECT_TRUE(Clipboard()->text().isEmpty());

    // The limit from both sides: 128 characters are ignored and the watch goes on, 129 are pasted.
    // The timer's slot is called directly, so this part does not depend on real time.
    Clipboard()->setText(QString(128, u'x'));
    w.form.TimerTimer();
    EXPECT_TRUE(w.Pane().isEmpty());
    EXPECT_TRUE(w.form.WatchActive());

    Clipboard()->setText(QString(129, u'x'));
    w.form.TimerTimer();
    EXPECT_EQ(w.Pane(), QString(129, u'x'));
    EXPECT_FALSE(w.form.WatchActive());  // pasting stops the watch
    EXPECT_EQ(watchPanel(), unwatched);
    // The length alone decides the paste. The 129 letters are no table, so they reach the pane and
    // the reading then refuses them.
    EXPECT_EQ(w.Messages(), QStringList{kUnusable});

    // The timer itself ticks every 500 ms.
    w.Trigger("RazBtn");
    EXPECT_EQ(watchPanel(), u"Surveillance du presse-papiers");
    Clipboard()->setText(QString::fromUtf8(ReadFixture(Example("tableur-point-virgule.csv"))));
    // TimerTimer is not called here: the paste must come from the timer itself. Five seconds leave
    // room for about ten ticks, so a slow machine does not fail the test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Pane().isEmpty(); }, 5000));
    EXPECT_EQ(w.Panel(1), u"10 données");
}

TEST(MainFormTest, BrowserFailureLeavesTheWatchStopped)
{
    Window w;
    w.dialogs.urlOpens = false;
    w.Trigger("BdlBtn");
    EXPECT_FALSE(w.form.WatchActive());
    // The message spells out the address so that the user can still reach the page by hand.
    EXPECT_EQ(w.dialogs.messages, QStringList{"Impossible d'accéder au Bureau des Longitudes\nOuvrir cette adresse dans "
                                              "un navigateur : https://ssp.imcce.fr/forms/ephemeris"});
}

// Without a browser, xdg-open starts and then fails: the real seam waits
// for its answer, so that "IMCCE" can say so.
TEST(MainFormTest, TheRealSeamSaysWhenNoBrowserOpensThePage)
{
    QTemporaryDir bin;
    // Writes the script as an executable named xdg-open in the temporary folder. Opening it for
    // writing empties the file, so each call replaces the script before it, and the owner's write
    // permission is kept so that the next call can open it again.
    auto opener = [&](const char* script) {
        QFile f(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // The environment belongs to the whole process, so both variables are kept here and put back
    // at the end. Otherwise the tests that follow would run without the usual PATH.
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("EPHEMERIDES_BROWSER");
    qunsetenv("EPHEMERIDES_BROWSER");
    // The temporary folder replaces PATH instead of going in front of it, so an xdg-open installed
    // on the machine cannot be found. The scripts still run, because they name /bin/sh by its full
    // path and exit is built into the shell.
    qputenv("PATH", bin.path().toUtf8());
    QtUserDialogs real;
    const QUrl page(QStringLiteral("https://ssp.imcce.fr/forms/ephemeris"));
    EXPECT_FALSE(real.OpenUrl(page));  // no xdg-open at all
    opener("#!/bin/sh\nexit 3\n");    // xdg-open finds no browser
    EXPECT_FALSE(real.OpenUrl(page));
    opener("#!/bin/sh\nexit 0\n");
    EXPECT_TRUE(real.OpenUrl(page));
    qputenv("PATH", path);
    // qgetenv gives an empty value for a variable that was not set; in that case it stays unset.
    if (!browser.isEmpty()) qputenv("EPHEMERIDES_BROWSER", browser);
}

// Qt's own file list writes sizes, dates and folders in the system's
// language (the tests' is C): the open dialog writes them in French.
TEST(MainFormTest, TheOpenDialogWritesSizesDatesAndFoldersInFrench)
{
    QTemporaryDir folder;
    const QDateTime christmas(QDate(2026, 12, 25), QTime(14, 3));
    for (const auto& [name, bytes] : {std::pair{"mars.txt", 123456}, std::pair{"vide.txt", 0}}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(bytes, 'x'));
        // The time is set while the file is still open, as QFileDevice requires. A fixed date
        // makes the text expected in the date column the same on each run.
        ASSERT_TRUE(f.setFileTime(christmas, QFileDevice::FileModificationTime));
    }
    const QString sub = folder.filePath(QStringLiteral("séances"));
    ASSERT_TRUE(QDir().mkpath(sub));
    // A folder cannot be opened as a QFile to set its date, so this goes through POSIX utime. Its
    // two fields are the access and the modification times, in seconds.
    const utimbuf times{christmas.toSecsSinceEpoch(), christmas.toSecsSinceEpoch()};
    ASSERT_EQ(::utime(QFile::encodeName(sub).constData(), &times), 0);
    // A QLocale built without arguments is a copy of the current default, kept here to be put back
    // after the dialog closes.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString current = QDir::currentPath();
    // OpenFileName is given no folder, so the current directory is what leads the dialog to the
    // temporary one.
    QDir::setCurrent(folder.path());
    QMap<QString, QStringList> shown;
    // OpenFileName blocks until the dialog closes, so the inspection is queued first and runs
    // inside the dialog's own event loop. What it captures by reference lives in the test's scope,
    // which outlasts that loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(view);
        // With another delegate this pointer is null: the loop below is then skipped, shown stays
        // empty and the final comparison fails instead of crashing.
        const auto* details = dynamic_cast<FileDetailsInProgramLanguage*>(view->itemDelegate());
        QAbstractItemModel* model = view->model();
        // The folder's content may arrive after the dialog opens, so the three entries, two files
        // and one folder, are waited for before they are read.
        const QModelIndex root = view->rootIndex();
        (void)QTest::qWaitFor([&] { return model->rowCount(root) == 3; }, 5000);
        // Column 0, the name, is the key; columns 1 to 3 are size, type and date. A map keyed by
        // name makes the comparison independent of the order in which the dialog sorts its rows.
        for (int row = 0; details && row < model->rowCount(root); ++row)
            for (int column = 1; column <= 3; ++column)
                shown[model->index(row, 0, root).data().toString()] << details->Text(model->index(row, column, root));
        // Ends the dialog's event loop, as Cancel would, so that OpenFileName returns its empty
        // string.
        dialog->reject();
    });
    QtUserDialogs real;
    EXPECT_EQ(real.OpenFileName(nullptr), QString());
    QDir::setCurrent(current);
    QLocale::setDefault(before);
    // (The files' types are the system's descriptions, already in French.)
    EXPECT_EQ(shown, (QMap<QString, QStringList>{{"mars.txt", {"120,6 ko", "", "25/12/2026 14:03"}},
                                                 {"vide.txt", {"0 octet", "", "25/12/2026 14:03"}},
                                                 {"séances", {"", "Dossier", "25/12/2026 14:03"}}}));
}

TEST(MainFormTest, ClipboardIsEmptiedOnceWhenTheWindowFirstTakesTheFocus)
{
    Window w;
    Clipboard()->setText(QStringLiteral("copié avant le départ"));
    w.form.show();
    w.form.activateWindow();
    // activateWindow only asks for the focus. The emptying happens on activation, so the test
    // waits until the window is really active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
    EXPECT_TRUE(Clipboard()->text().isEmpty());

    // Copied in another program, then back to this one: still there.
    Clipboard()->setText(QStringLiteral("copié ailleurs"));
    // A second top-level window has to take the focus, or the form would never lose it and no
    // second activation would follow.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
    EXPECT_EQ(Clipboard()->text(), u"copié ailleurs");
}

// "RàZ" empties the pane and lets the pasted text go, but the table stays,
// to be sent as it was read.
// At the window's own size the "Données" tab has room for its columns
// list, at least eight rows and its graph: the help folds away there.
TEST(MainFormTest, TheDataTabIsUsableAtTheWindowsOwnSize)
{
    Window w;
    w.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form));
    // The minimum sizes below mean something only at this size, so it is checked first.
    EXPECT_EQ(w.form.size(), QSize(767, 460));
    w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
    auto* tabs = w.form.findChild<QTabWidget*>(QStringLiteral("Tabs"));
    auto* help = w.form.findChild<QPlainTextEdit*>(QStringLiteral("MemoAide"));
    EXPECT_TRUE(help->isVisible());
    tabs->setCurrentIndex(1);
    // Hiding the help and sharing out its space go through the event loop, so the heights are read
    // after this call.
    QCoreApplication::processEvents();
    EXPECT_FALSE(help->isVisible());
    auto* rows = w.form.findChild<QTableView*>(QStringLiteral("PreviewRows"));
    auto* channels = w.form.findChild<QTableView*>(QStringLiteral("PreviewChannels"));
    // Integer division counts only whole rows: with rows of 20 pixels, a viewport of 159 would
    // give 7 and fail, one of 160 would give 8.
    EXPECT_GE(rows->viewport()->height() / rows->verticalHeader()->defaultSectionSize(), 8);
    EXPECT_GE(channels->viewport()->height() / channels->verticalHeader()->defaultSectionSize(), 3);
    EXPECT_GE(w.form.findChild<QWidget*>(QStringLiteral("PreviewChart"))->height(), 250);
    tabs->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(help->isVisible());
}

// Every command from the keyboard, and a screen reader told what each
// button and tab is: the accessibility tree, walked as a reader walks it.
TEST(MainFormTest, EveryCommandHasAKeyAndANameForScreenReaders)
{
    Window w;
    w.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form));
    QStringList buttons, tabs, unnamed;
    // Held in a std::function because the lambda calls itself by name.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        // An invisible node is left out with all its children, so what a hidden tab page or panel
        // contains is not counted.
        if (!node || node->state().invisible) return;
        const QString name = node->text(QAccessible::Name);
        switch (node->role()) {
        case QAccessible::Button:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::CheckBox:
            // Other kinds of buttons are passed over; only tool buttons are compared with the list
            // of commands.
            if (qobject_cast<QToolButton*>(node->object())) {
                buttons << name;
                // A button lacking either a name or a description is kept by its object name, so
                // that the failure message can say which one it is.
                if (name.isEmpty() || node->text(QAccessible::Description).isEmpty()) unnamed << node->object()->objectName();
            }
            break;
        case QAccessible::PageTab:
            tabs << name;
            break;
        default:
            break;
        }
        // Children are visited in their own order, depth first, so the lists below check the order
        // a reader meets the buttons in as well as their names.
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&w.form));
    EXPECT_EQ(buttons, QStringList({"IMCCE", "Calculer…", "Coller", "Ouvrir...", "Exemples", "Degré", "Mesurane", "RàZ",
                                    "A propos...", "Quitter"}));
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u',').toStdString();
    EXPECT_EQ(tabs, QStringList({"Texte", "Données"}));
    // This covers each action of the toolbar. A separator is an action as well, without a shortcut
    // or a status tip, so adding one to the bar would fail here.
    for (QAction* action : w.form.findChild<QToolBar*>()->actions()) {
        EXPECT_FALSE(action->shortcut().isEmpty()) << action->objectName().toStdString();
        EXPECT_FALSE(action->statusTip().isEmpty()) << action->objectName().toStdString();
    }
    // the keys reach the commands
    QTest::keyClick(&w.form, Qt::Key_D, Qt::ControlModifier);
    // The key was sent to the window and not to the button, so this shows that the shortcut works
    // without the button having the focus.
    EXPECT_TRUE(w.Action("RadianBtn")->isChecked());
    EXPECT_EQ(buttons.size(), 10);
}

TEST(MainFormTest, RazEmptiesThePaneAndLeavesMesuraneEnabled)
{
    Window w;
    QString page = QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt")));
    w.Paste(page);
    // The document as it stands before "RàZ", to be compared with the one built afterwards from
    // the same acquisition.
    const QString document = BuildTransferDocument(w.form.Acq(), AngleUnit::Degrees, w.rs);
    // QString shares its characters between copies, and isDetached is false while another copy
    // holds them. The test reads this as a sign that the window still keeps the pasted text, so
    // page must not be modified before the second check: it would detach by itself.
    EXPECT_FALSE(page.isDetached());  // the pane's text, and the values read from it
    w.Trigger("RazBtn");
    EXPECT_TRUE(w.Pane().isEmpty());
    EXPECT_TRUE(Clipboard()->text().isEmpty());
    // "RàZ" also starts the watch again, ready for the next table.
    EXPECT_TRUE(w.form.WatchActive());
    EXPECT_TRUE(w.Enabled("RegSaveBtn"));
    EXPECT_TRUE(w.Enabled("RazBtn"));
    EXPECT_EQ(w.Panel(1), u"12 données");
    // No other copy shares the characters now: the window has let go of the pasted text, including
    // what the values read from it held. The table has to survive without it, which the next line
    // checks.
    EXPECT_TRUE(page.isDetached());
    EXPECT_EQ(BuildTransferDocument(w.form.Acq(), AngleUnit::Degrees, w.rs), document);
    // The tab says the table it shows is the one "Mesurane" would send.
    auto* tabs = w.form.findChild<QTabWidget*>(QStringLiteral("Tabs"));
    EXPECT_EQ(tabs->tabText(1), u"Données (dernier tableau lu)");
    w.Paste(page);
    EXPECT_EQ(tabs->tabText(1), u"Données");
}

TEST(MainFormTest, FailedAnalysisRefreshesTheButtonsAndShowsItsMessage)
{
    Window w;
    w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
    // The good table comes first so that the button is enabled: the failure below then has a state
    // to undo.
    ASSERT_TRUE(w.Enabled("RegSaveBtn"));
    w.Paste(QStringLiteral("Date;RA(deg)\n2024-12-25T25:00:00;1\n2024-12-26T00:00:00;2\n2024-12-27T00:00:00;3\n"));
    EXPECT_FALSE(w.Enabled("RegSaveBtn"));
    EXPECT_TRUE(w.Enabled("RazBtn"));
    EXPECT_EQ(w.dialogs.messages, QStringList{"'25:00:00' n'est pas une heure correcte\n"
                                              "ligne 2, colonne 1 (t) : heure attendue sous la forme "
                                              "2024-12-25T06:00:00"});
    EXPECT_TRUE(w.Panel(1).isEmpty());  // no counts of the table before, which would read as this one's
    EXPECT_EQ(w.form.Preview().Rows().rowCount(), 0);
    auto* reason = w.form.findChild<QLabel*>(QStringLiteral("PreviewReason"));
    EXPECT_TRUE(reason->text().contains(u"'25:00:00' n'est pas une heure correcte"));

    // An unusable text: its message, and the reason in the preview.
    w.dialogs.messages.clear();
    w.Paste(QStringLiteral("pas un tableau"));
    EXPECT_EQ(w.Messages(), QStringList{kUnusable});
    EXPECT_TRUE(reason->text().contains(kUnusable));

    // An IMCCE text file without its "$$" line: both texts, in one box.
    w.dialogs.messages.clear();
    w.Paste(QStringLiteral("IMCCE Institut\nCorps : Jupiter\nColonnes :\n1: Date (UTC)\n2: Long (deg)\n"));
    // Stops the test if there is no message, or more than one, before the first is read.
    ASSERT_EQ(w.dialogs.messages.size(), 1);
    EXPECT_TRUE(w.dialogs.messages[0].startsWith(u"Impossible de décoder\nformes essayées : "));
    EXPECT_TRUE(w.dialogs.messages[0].endsWith(u"\n\nImpossible de récupérer les données"));

    // A table refused with warnings: why first, then what the reading met,
    // never "the data were read".
    w.dialogs.messages.clear();
    w.Paste(QStringLiteral("Date;DEC;Mv\n") + QStringLiteral("2024-12-25T00:00:00;24.5;1;7\n").repeated(3));
    ASSERT_EQ(w.dialogs.messages.size(), 1);
    EXPECT_TRUE(w.dialogs.messages[0].startsWith(u"Impossible de récupérer les données\nligne 1 : 3 titres"));
    EXPECT_TRUE(w.dialogs.messages[0].contains(u"\n\nRemarqué pendant la lecture :\n– ligne 2 : 4 champs"));
    EXPECT_FALSE(w.dialogs.messages[0].contains(u"Les données ont été lues"));
}

TEST(MainFormTest, WarningsShowInOneBoxTheStatusBarAndThePreview)
{
    Window w;
    w.Paste(QStringLiteral("Date;DEC;Mv\n2024-12-25T00:00:00;24.5;1\n2024-12-26T00:00:00;24.5;1\n"
                           "2024-12-27T00:00:00;24.5;1\n\n2024-12-28T00:00:00;24.5;1\n"));
    EXPECT_TRUE(w.form.Acq().AcqFaite);
    const QString warning = QStringLiteral(
        "ligne 5 : la lecture du tableau s'arrête ici (ligne vide, ou qui ne commence pas par un chiffre) : 1 "
        "lignes de données plus loin, à partir de la ligne 6, n'ont pas été lues");
    EXPECT_EQ(w.dialogs.messages, QStringList{"Les données ont été lues, mais :\n– " + warning});
    // The status bar has room only for the number of warnings; their text is in the tooltip.
    EXPECT_EQ(w.Panel(2), u"⚠ 1");
    EXPECT_EQ(w.form.findChild<QLabel*>(QStringLiteral("StatusPanel2"))->toolTip(), warning);
    EXPECT_TRUE(w.form.findChild<QLabel*>(QStringLiteral("PreviewReason"))->text().contains(warning));

    // Information alone opens no box.
    w.dialogs.messages.clear();
    w.Paste(QStringLiteral("Date;Magnitude;Mv\n") + QStringLiteral("2024-12-25T00:00:00;5;1\n").repeated(3));
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    // The panel counts warnings alone, so it is empty again: the "⚠ 1" of the table before does
    // not linger.
    EXPECT_TRUE(w.Panel(2).isEmpty());
}

TEST(MainFormTest, OpensAChosenOrDroppedFileAndKeepsThePaneOnAnUnreadableOne)
{
    Window w;
    w.dialogs.fileToOpen = Example("tableau-tabulations.txt");
    w.Trigger("ToolButton2");
    EXPECT_TRUE(w.Pane().startsWith(u"Date\tRA\tDEC"));
    EXPECT_EQ(w.Panel(1), u"10 données");

    w.dialogs.fileToOpen.clear();  // cancelled: nothing happens
    w.Trigger("ToolButton2");
    EXPECT_TRUE(w.Pane().startsWith(u"Date\tRA\tDEC"));

    // The events keep only a pointer to this object, so it must outlive both of them.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Example("imcce-fichier-jupiter.txt"))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.form, &enter);
    // Qt delivers a drop only where the drag was accepted, so a refusal here would make dropping
    // impossible for a user even if the drop handler worked.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.form, &drop);
    EXPECT_TRUE(w.Pane().contains(u"Jupiter"));
    EXPECT_EQ(w.Panel(0), u"24 lignes");

    // A file that cannot be read must leave everything from the previous one in place: the pane
    // here, and the line count checked at the end.
    const QString before = w.Pane();
    w.form.OpenFile(QStringLiteral("/nonexistent/mars.txt"));
    EXPECT_EQ(w.Pane(), before);
    EXPECT_EQ(w.dialogs.messages, QStringList{"Fichier introuvable : /nonexistent/mars.txt"});
    EXPECT_EQ(w.Panel(0), u"24 lignes");
}

TEST(MainFormTest, TitleShowsTheHintWhileThePointerRestsOnImcce)
{
    Window w;
    auto* imcce = w.form.findChild<QToolButton*>(QStringLiteral("BdlBtn"));
    // The events are sent straight to the button, so the result does not depend on where the
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(imcce, &enter);
    EXPECT_EQ(w.form.windowTitle(), u"Institut de Mécanique Céleste et de Calcul des Ephémérides");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(imcce, &leave);
    EXPECT_EQ(w.form.windowTitle(), u"Lecture d'un fichier d'éphémérides");
}

// WCAG's contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b)
{
    // Each channel, from 0 to 1, is first made linear and then weighted by how bright the eye
    // finds it. The weights add up to 1, so black gives 0 and white gives 1.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black on
    // white gives 1,05 / 0,05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(MainFormTest, TitleHelpLinesTabStopsAndTheOpenDialogsFilter)
{
    Window w;
    // The title says what is loaded; the hint still comes and goes.
    w.form.OpenFile(Example("imcce-page-mars.txt"));
    EXPECT_EQ(w.form.windowTitle(), u"Lecture d'un fichier d'éphémérides — imcce-page-mars.txt");
    w.Paste(QString::fromUtf8(ReadFixture(Example("tableur-point-virgule.csv"))));
    EXPECT_EQ(w.form.windowTitle(), u"Lecture d'un fichier d'éphémérides — presse-papiers");
    auto* imcce = w.form.findChild<QToolButton*>(QStringLiteral("BdlBtn"));
    QEvent leave(QEvent::Leave);
    // Leaving the button must bring back the title with its source, not the bare one the window
    // starts with.
    QApplication::sendEvent(imcce, &leave);
    EXPECT_EQ(w.form.windowTitle(), u"Lecture d'un fichier d'éphémérides — presse-papiers");

    // The help lines, greyed but readable.
    auto* aide = w.form.findChild<QPlainTextEdit*>(QStringLiteral("MemoAide"));
    const QPalette palette = aide->palette();
    // The help is a disabled widget, so the Disabled colours are the ones on screen. WCAG asks for
    // at least 4,5 for text of normal size.
    EXPECT_GE(Contrast(palette.color(QPalette::Disabled, QPalette::Text),
                       palette.color(QPalette::Disabled, QPalette::Base)),
              4.5);

    // A date-time with milliseconds stays under its heading.
    auto* memo = w.form.findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
    // If the 23 characters were wider than one tab stop, the tab after them would jump to the
    // second stop and the values would no longer stand under their titles.
    EXPECT_GT(memo->tabStopDistance(), memo->fontMetrics().horizontalAdvance(QStringLiteral("2024-12-25T00:00:00.000")));

    // "Ouvrir..." offers the services' files with the text files.
    EXPECT_TRUE(OpenFileFilters().section(QStringLiteral(";;"), 0, 0).contains(QStringLiteral("*.xml")));
}

TEST(MainFormTest, QtBoxesSpeakFrenchAndTheFontIsCalibriOrCarlito)
{
    SetUpApplication(*qApp);
    // translate returns the source text when it finds no translation, so a missing French
    // catalogue would give "&Yes" here and fail.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), u"&Oui");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), u"&Non");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), u"&Ouvrir");
    // QFontInfo gives the family really used, whereas QFont would repeat the one asked for even if
    // it is not installed.
    const QString family = QFontInfo(QApplication::font()).family();
    EXPECT_TRUE(family == u"Calibri" || family == u"Carlito") << family.toStdString();
}

TEST(MainFormTest, AboutBoxShowsModallyWithoutAnUpdatePage)
{
    Window w;
    w.Trigger("ToolButton3");
    EXPECT_EQ(w.dialogs.dialogsShown, QStringList{"AboutBox"});
    auto* about = w.form.findChild<TAboutBox*>(QStringLiteral("AboutBox"));
    ASSERT_NE(about, nullptr);
    // The dialog is not on screen at this point, so isVisible would be false for any button in it.
    // isVisibleTo tells whether this one would appear once the dialog is shown.
    EXPECT_FALSE(about->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->isVisibleTo(about));
}

}  // namespace
