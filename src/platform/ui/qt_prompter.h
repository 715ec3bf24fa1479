#pragma once

#include "platform/prompter.h"

class QWidget;

namespace kr471 {

// The button Enter answers in the box of question id.
PromptAnswer DefaultAnswer(PromptId id, PromptButtons buttons);

// The real one: a QMessageBox carrying the application's title, over the window the user is in,
// with the keyboard on its default button.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Message(const QString& text, PromptIcon icon = PromptIcon::None) override;
    PromptAnswer Ask(PromptId id, const QString& text, PromptButtons buttons,
                     PromptIcon icon = PromptIcon::None) override;
    void MessageWithDetail(const QString& text, const QString& detail,
                           PromptIcon icon = PromptIcon::None) override;

private:
    QWidget* parent_;
};

} // namespace kr471
