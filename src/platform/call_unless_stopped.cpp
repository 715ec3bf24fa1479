#include "platform/call_unless_stopped.h"

#include <atomic>

namespace kr471 {

namespace {
std::atomic<int> running{0};
} // namespace

void detail::CallStarted() {
    ++running;
}

void detail::CallEnded() {
    --running;
}

int CallsStillRunning() {
    return running.load();
}

QString CardNotAnswering(const QString& card) {
    return QStringLiteral("The card does not answer: ") + card;
}

QString FolderNotAnswering(const QString& folder) {
    return QStringLiteral("The folder does not answer: ") + folder;
}

} // namespace kr471
