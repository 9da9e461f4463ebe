#pragma once
// The command channel to another program, as the transfer needs it: a
// conversation with a service on a topic, in which an item can be advised
// and requested and a command executed. It knows nothing of tables. The
// local implementation (local_channel.h) speaks over a local socket; a DDE
// one serves on Windows.

#include <QDeadlineTimer>
#include <QString>

namespace eph {

class Channel {
public:
    virtual ~Channel() = default;
    // Opens a conversation (closing any still open); false when the service
    // does not answer or refuses the topic.
    virtual bool Connect(const QString& service, const QString& topic) = 0;
    // A warm advise link on an item; false when refused.
    virtual bool Advise(const QString& item) = 0;
    // The item's current value, asked once; false when refused.
    virtual bool Request(const QString& item) = 0;
    // Whether the command was accepted (not whether it was carried out).
    virtual bool Execute(const QString& command) = 0;
    virtual void Disconnect() = 0;
    // The time the whole exchange may still take: no step waits past it.
    // A channel whose steps are short by nature may ignore it.
    virtual void SetDeadline(QDeadlineTimer deadline) { (void)deadline; }
};

}  // namespace eph
