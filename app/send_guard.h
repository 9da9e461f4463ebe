#pragma once
// While a send waits, the user's input goes nowhere but Échap, which ends
// the send: no second command can start in its middle.

#include <QObject>

namespace eph {

class SendInputGuard : public QObject {
public:
    SendInputGuard();
    ~SendInputGuard() override;
    SendInputGuard(const SendInputGuard&) = delete;
    SendInputGuard& operator=(const SendInputGuard&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override;
};

}  // namespace eph
