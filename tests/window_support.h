#pragma once
// The main window driven through its actions as a user would, on the
// offscreen platform: modal boxes answered by a recording seam, a Mesurane
// that accepts everything on the window's temporary channel.

#include "app/about_box.h"
#include "app/constante_dlg.h"
#include "app/application.h"
#include "app/main_form.h"
#include "app/preview.h"
#include "app/user_dialogs.h"
#include "link_support.h"
#include "test_support.h"
#include "transfer/link/local_server.h"

#include <QAction>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QElapsedTimer>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <random>


namespace eph::test {


inline const QUrl kImcceForm(QStringLiteral("https://ssp.imcce.fr/forms/ephemeris"));

// Answers the boxes and records what was asked.
struct RecordingDialogs : UserDialogs {
    QStringList messages;
    int confirmations = 0;
    bool confirmAnswer = false;
    QString fileToOpen;
    QStringList dialogsShown;
    // How a modal dialog is answered; by default the destination dialog
    // takes "Nouveau fichier".
    std::function<int(QDialog&)> answer = [](QDialog& dialog) {
        if (auto* destination = qobject_cast<TConstanteDlg*>(&dialog)) destination->FileBtnClick();
        return dialog.result();
    };
    QList<QUrl> urlsOpened;
    bool urlOpens = true;
    // The lists offered, and the index taken (-1: cancelled).
    QStringList choicesOffered;
    int choiceTaken = -1;
    int ChooseItem(QWidget*, const QString& text, const QStringList& items) override
    {
        choicesOffered << text + u'\n' + items.join(QStringLiteral(" | "));
        return choiceTaken;
    }
    // The choices offered beside "OK", and whether to take them.
    QStringList extraButtons;
    bool takeExtraButton = false;

    void ShowMessage(QWidget*, const QString& text) override { messages << text; }
    QString confirmInformative;
    bool Confirm(QWidget*, const QString& text, const QString& informative) override
    {
        ++confirmations;
        confirmInformative = informative;
        EXPECT_EQ(text, u"Sauvegarde");
        return confirmAnswer;
    }
    bool MessageWithChoice(QWidget*, const QString& text, const QString& choice) override
    {
        messages << text;
        extraButtons << choice;
        return takeExtraButton;
    }
    QString OpenFileName(QWidget*) override { return fileToOpen; }
    QString programToChoose;
    QString ProgramFileName(QWidget*, const QString&) override { return programToChoose; }
    int Exec(QDialog& dialog) override
    {
        dialogsShown << dialog.objectName();
        dialog.setResult(QDialog::Accepted);
        return answer(dialog);
    }
    bool OpenUrl(const QUrl& url) override
    {
        urlsOpened << url;
        return urlOpens;
    }
};


inline QClipboard* Clipboard() { return QGuiApplication::clipboard(); }

// A Mesurane that accepts everything, in this process, on the window's
// temporary channel.
struct AcceptingMesurane {
    QStringList lines;
    LocalServer server{LocalServer::Handlers{
        [](const QString&) { return true; }, [](const QString&, const QString&) { return true; },
        [](const QString&, const QString&) { return std::optional<QString>(QString()); },
        [](const QString&, const QString&) { return true; }}};

    explicit AcceptingMesurane(const QString& channel)
    {
        QString error;
        EXPECT_TRUE(server.Listen(channel, QStringLiteral("Mesurane"), error)) << error.toStdString();
        server.onLine = [this](const QByteArray& line) { lines << QString::fromUtf8(line); };
    }
};

struct Window {
    RegionalSettings rs = eph::test::French();
    RecordingDialogs dialogs;
    eph::test::TempLink link;
    AcceptingMesurane mesurane{link.channel};
    TMainForm form{rs, dialogs, WebPages{kImcceForm, QUrl()}, link.Place()};

    QAction* Action(const char* name)
    {
        auto* action = form.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    void Trigger(const char* name) { Action(name)->trigger(); }
    bool Enabled(const char* name) { return Action(name)->isEnabled(); }
    QString Pane() { return form.findChild<QPlainTextEdit*>(QStringLiteral("Memo"))->toPlainText(); }
    QString Panel(int p) { return form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(p))->text(); }
    void Paste(const QString& text)
    {
        Clipboard()->setText(text);
        Trigger("PasteBtn");
    }
    // The first line of each message shown (the detail line left out).
    QStringList Messages() const
    {
        QStringList first;
        for (const QString& m : dialogs.messages)
            first << m.section(u'\n', 0, 0);
        return first;
    }
    QString Cell(int row, int column) const
    {
        const RowsModel& rows = form.Preview().Rows();
        return rows.data(rows.index(row, column)).toString();
    }
};

}  // namespace eph::test
