/*
 * Lets a window's close go through Confirm, or past its question while a forced close is running.
 */
#include "platform/ui/close_guard.h"

#include <QScopedValueRollback>
#include <QWidget>

namespace kr471 {

void CloseGuard::CloseWithoutAsking(QWidget& window) {
    // close() delivers the closeEvent before it returns, so the flag is needed only this long.
    const QScopedValueRollback<bool> forced(forced_, true);
    window.close();
}

bool CloseGuard::Confirm(Prompter& prompter, const QString& question) const {
    if (forced_ || question.isEmpty())
        return true;
    return prompter.Ask(PromptId::CloseWindow, question, PromptButtons::OkCancel) ==
           PromptAnswer::Ok;
}

} // namespace kr471
