#pragma once

#include <QObject>

class QSocketNotifier;

namespace kr471 {

// SIGTERM, SIGHUP and SIGINT brought to the event loop: the handler only writes the signal's
// number into a pipe, and the window's thread reads it when the loop comes round, so that the
// program ends as after any other event. One at a time per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override; // the signals end the process again, as by default

    // False when the pipe or a handler could not be set up; Error says why.
    bool Ok() const { return notifier_ != nullptr; }
    const QString& Error() const { return error_; }

    static const char* Name(int signal);

signals:
    void Received(int signal);

private:
    void Read();

    QSocketNotifier* notifier_ = nullptr;
    QString error_;
    bool owns_ = false; // this one holds the pipe and the handlers
};

} // namespace kr471
