#pragma once

#include "platform/prompter.h"

#include <functional>

namespace kr471 {

// A prompter that tells a window when each box it passes on opens and closes: a window that
// must tidy up while a job's message stands over it (the card-to-PC dialog keeps its display box
// empty then).
class PromptHook : public Prompter {
public:
    // Called with true as a box opens and with false when it has closed.
    PromptHook(Prompter& inner, std::function<void(bool open)> hook)
        : inner_(inner), hook_(std::move(hook)) {}

    void Message(const QString& text, PromptIcon icon) override {
        hook_(true);
        inner_.Message(text, icon);
        hook_(false);
    }
    void MessageWithDetail(const QString& text, const QString& detail, PromptIcon icon) override {
        hook_(true);
        inner_.MessageWithDetail(text, detail, icon);
        hook_(false);
    }
    PromptAnswer Ask(PromptId id, const QString& text, PromptButtons buttons,
                     PromptIcon icon) override {
        hook_(true);
        const PromptAnswer answer = inner_.Ask(id, text, buttons, icon);
        hook_(false);
        return answer;
    }

private:
    Prompter& inner_;
    std::function<void(bool)> hook_;
};

} // namespace kr471
