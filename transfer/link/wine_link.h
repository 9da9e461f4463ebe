#pragma once
// A Windows Mesurane run under Wine, reached from Linux through the helper
// ephemerides-dde.exe (built from transfer/link/dde/ with mingw-w64), which
// speaks DDE inside Wine: the running marker, the registry where Mesurane
// records its path, and the conversation. Wine shares the desktop's
// clipboard but turns every LF of the desktop's text into CR LF, so the
// helper also puts the document on Wine's clipboard itself, exactly, before
// it sends the command.

#include "transfer/link/channel.h"
#include "transfer/link/wait.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace eph {

// wine and the helper, when both are there.
struct WineTools {
    QString wine;    // the wine program
    QString helper;  // ephemerides-dde.exe
    // What is missing, in French, when one of them is.
    QString missing;
    bool Ready() const { return !wine.isEmpty() && !helper.isEmpty(); }
};

// wine from the PATH; the helper from $EPHEMERIDES_DDE_HELPER, else next
// to this program.
WineTools FindWineTools(const QString& ownFolder);
// The tools from the paths found (empty when not found), with what is
// missing said.
WineTools WineToolsFrom(const QString& wine, const QString& helperLookedFor);

// Whether Mesurane is a Windows program, to be reached through Wine.
bool IsWindowsProgram(const QString& executable);

// A Windows path of the Wine prefix as a Linux path (through its dosdevices
// links).
QString UnixPathOf(const QString& windowsPath, const QString& winePrefix);

// The helper's answer: its exit status (-1 when it did not run to its end)
// and its standard output.
struct HelperRun {
    int exit = -1;
    QString output;
    QString errors;
};
// Runs the helper under wine, the event loop running (no user input) for
// at most `timeoutMs`, with `input` on its standard input.
HelperRun RunHelper(const WineTools& tools, const QStringList& arguments, int timeoutMs,
                    const QByteArray& input = QByteArray());

// Whether Wine has made this prefix: its first run in a new one builds it
// (from seconds to a minute on a slow machine).
bool WinePrefixMade(const QString& winePrefix);

// Mesurane's semaphore, as the helper sees it.
bool WineMesuraneRunning(const WineTools& tools, int timeoutMs);
// The three registry values where Mesurane records its path, in the order
// they are searched, as Linux paths; nothing when the helper does not run.
std::optional<QStringList> WineRegistryPaths(const WineTools& tools, const QString& winePrefix, int timeoutMs);

// The channel through the helper. A conversation is one run of the helper:
// Connect asks whether the service answers; Advise and Request remember the
// item, which the helper advises and requests in the conversation that
// carries the command; Execute runs that conversation.
class WineDdeChannel : public Channel {
public:
    explicit WineDdeChannel(WineTools tools);
    // The document the helper puts on Wine's clipboard before the command.
    void SetDocument(const QString& document) { m_document = document; }

    bool Connect(const QString& service, const QString& topic) override;
    bool Advise(const QString& item) override;
    bool Request(const QString& item) override;
    bool Execute(const QString& command) override;
    void Disconnect() override;
    void SetDeadline(QDeadlineTimer deadline) override { m_deadline = deadline; }
    // Mesurane's semaphore, within the same time.
    bool MesuraneRunning() const;

    // The helper's own waits are 1000 ms per transaction, and Wine may
    // first have to start its server (a few seconds); a run never goes past
    // the send's deadline either.
    static constexpr int kHelperTimeoutMs = 8000;

private:
    WineTools m_tools;
    QString m_document;
    QString m_service, m_topic, m_item;
    bool m_connected = false;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    int HelperTimeout() const;
};

}  // namespace eph
