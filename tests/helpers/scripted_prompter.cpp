/*
 * Stands in for the user in tests: messages and questions go into one list in call order, and a
 * question also uses up the oldest queued answer, so answers must be queued beforehand.
 */
#include "helpers/scripted_prompter.h"

#include <QTest>

namespace kr471::test {

void ScriptedPrompter::Message(const QString& text, PromptIcon icon) {
    shown_.append({text, icon, false, {}});
}

void ScriptedPrompter::MessageWithDetail(const QString& text, const QString& detail,
                                         PromptIcon icon) {
    shown_.append({text, icon, false, detail});
}

PromptAnswer ScriptedPrompter::Ask(PromptId id, const QString& text, PromptButtons buttons,
                                   PromptIcon icon) {
    shown_.append({text, icon, true, {}, id});
    if (answers_.isEmpty()) {
        // qFail only marks the test failed and returns, so the caller still needs an answer.
        QTest::qFail(qPrintable("unexpected question: " + text), __FILE__, __LINE__);
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
    // Taken off the queue before then() runs, so then() may itself queue answers.
    const Scripted next = answers_.takeFirst();
    if (next.then)
        next.then();
    return next.answer;
}

QStringList ScriptedPrompter::Texts() const {
    QStringList texts;
    for (const Shown& s : shown_)
        texts.append(s.Text);
    return texts;
}

} // namespace kr471::test
