#pragma once

#include "platform/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kr471::test {

// Records every text shown and gives the scripted answers in order. A question without a
// scripted answer fails the running test and is answered with Cancel (or No).
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString Text;
        PromptIcon Icon;
        bool Question;
        QString Detail;             // what a message said under its text
        std::optional<PromptId> Id; // which question; none for a message
    };

    void Answer(PromptAnswer answer) { answers_.append({answer, {}}); }
    // As Answer, and runs then() as the answer is given: what the user does before pressing it
    // (frees room, plugs the drive back in).
    void AnswerAfter(PromptAnswer answer, std::function<void()> then) {
        answers_.append({answer, std::move(then)});
    }
    void Message(const QString& text, PromptIcon icon = PromptIcon::None) override;
    PromptAnswer Ask(PromptId id, const QString& text, PromptButtons buttons,
                     PromptIcon icon = PromptIcon::None) override;
    void MessageWithDetail(const QString& text, const QString& detail,
                           PromptIcon icon = PromptIcon::None) override;

    const QList<Shown>& All() const { return shown_; }
    QStringList Texts() const;
    int PendingAnswers() const { return int(answers_.size()); }
    void Clear() {
        shown_.clear();
        answers_.clear();
    }

private:
    QList<Shown> shown_;
    struct Scripted {
        PromptAnswer answer;
        std::function<void()> then;
    };
    QList<Scripted> answers_;
};

} // namespace kr471::test
