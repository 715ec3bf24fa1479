#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace kr471 {

// While a job runs, user input reaches no window that was there when the job began: only the
// windows the job opens since (its progress window, its questions). Input for the others is
// dropped, as Qt drops input for windows under a modal one, so nothing runs a second command
// under the running job, and nothing is delivered late either.
class InputGate : public QObject {
public:
    InputGate();
    ~InputGate() override;

    // True for an event the gate drops when it is sent to receiver.
    bool Blocks(QObject* receiver, const QEvent* event) const;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool BlockedWindow(const QObject* receiver) const;

    QList<QPointer<QWidget>> blocked_;
    QList<QPointer<QWindow>> blockedHandles_;
};

} // namespace kr471
