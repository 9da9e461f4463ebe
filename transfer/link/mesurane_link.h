#pragma once
// Sending to Mesurane once the document is on the clipboard: make sure it
// runs, open a conversation with it and tell it to load the clipboard as a
// new file ("CLIP|LOAD") or to add it as a new page ("CLIP|ADD").

#include "transfer/link/channel.h"

#include <QString>

#include <functional>

namespace eph {

enum class TransferOutcome {
    Sent,       // the command was accepted
    Refused,    // "Transfert non effectué"
    NoLink,     // "Impossible de lancer Mesurane"
    Cancelled,  // the user pressed Échap
};

// Where Mesurane puts the table: a new file of its own ("CLIP|LOAD") or a
// new page of the file it has open ("CLIP|ADD").
enum class Destination { NewFile, NewPage };

// The message the user is shown, empty when the data were sent.
QString TransferMessage(TransferOutcome outcome);
// The line that follows it: what happened, and what the user can do.
QString TransferDetail(TransferOutcome outcome);

class MesuraneLink {
public:
    // `running` says whether Mesurane runs (its marker); `start` starts a
    // program by its path; `wait` waits that many milliseconds running the
    // event loop.
    MesuraneLink(Channel& channel, QString serviceApplication, std::function<bool()> running,
                 std::function<bool(const QString&)> start, std::function<void(int)> wait);

    TransferOutcome EnvoieDonnees(Destination destination);
    const QString& ServiceApplication() const { return m_serviceApplication; }

    static constexpr int kStartWaitMs = 2000;
    static constexpr int kRetryWaitMs = 1000;
    // A Mesurane started by this send is then looked for this often, this
    // many times (it may take a while to open its service).
    static constexpr int kPollMs = 500;
    static constexpr int kPolls = 12;
    // The whole send, whatever Mesurane or Wine do.
    static constexpr int kSendBudgetMs = 20000;
    int sendBudgetMs = kSendBudgetMs;

private:
    // Starts Mesurane, once per send, and gives it its first wait; true
    // when it was started now.
    bool StartOnce();
    bool Open(const QString& service);
    // The budget is spent, or the user cancelled.
    bool Stopped() const;

    Channel& m_channel;
    QString m_serviceApplication;
    std::function<bool()> m_running;
    std::function<bool(const QString&)> m_start;
    std::function<void(int)> m_wait;
    // The item attached to the conversation: set for the first attempt,
    // detached by a failed one or a refused advise.
    QString m_item;
    bool m_startTried = false;  // once per send
    bool m_launched = false;    // and it did start
    QDeadlineTimer m_deadline;
};

}  // namespace eph
