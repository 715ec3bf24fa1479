/*
 * Turns termination signals into Qt signals by way of a pipe shared by the whole process.
 * WriteSignal puts the number in at one end; the notifier watches the other and has Read emit
 * Received. The constructor makes the pipe before it installs the handlers, and the destructor
 * takes things down in the opposite order.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kr471 {

namespace {

constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};

// A signal handler can reach nothing but a value of the process: the pipe's two ends.
int pipeEnds[2] = {-1, -1};

extern "C" void WriteSignal(int signal) {
    // The handler can interrupt code that is about to look at errno, which write may change.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing else is safe here; a full pipe already holds a signal to act on.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // An open pipe means another object owns the signals; owns_ stays false, so this one's
    // destructor leaves them alone.
    if (pipeEnds[0] >= 0) {
        error_ = QStringLiteral("the signals are taken already");
        return;
    }
    // Set before the first step that can fail, so that the destructor also undoes a setup that was
    // only half done.
    owns_ = true;
    // Non-blocking at both ends: the handler must not wait on a full pipe, and the loop in Read
    // ends when the pipe is empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Handled) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
    }
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Read);
}

TerminationSignals::~TerminationSignals() {
    if (!owns_)
        return;
    // The handlers go first: one that ran after the close would write to a descriptor that is
    // closed or already reused.
    for (const int signal : Handled)
        std::signal(signal, SIG_DFL);
    delete notifier_;
    for (int& end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        // Lets a later object pass the constructor's test and set up again.
        end = -1;
    }
}

const char* TerminationSignals::Name(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        return "signal";
    }
}

void TerminationSignals::Read() {
    unsigned char number = 0;
    // Empties the pipe: two signals that came before the loop got here are emitted one after the
    // other.
    while (::read(pipeEnds[0], &number, 1) == 1)
        emit Received(number);
}

} // namespace kr471
