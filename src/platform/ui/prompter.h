#pragma once

#include <QString>

class QWidget;

namespace kr471 {

enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, RetryCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

// Every message box and question of the application goes through this seam, so that tests can
// script the answers and read the exact texts shown.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void Message(const QString& text, PromptIcon icon = PromptIcon::None) = 0;
    virtual PromptAnswer Ask(const QString& text, PromptButtons buttons,
                             PromptIcon icon = PromptIcon::None) = 0;
    // A message whose box also says why, under the text (OK button only). Where a prompter
    // has no room for the reason, it goes on the line after the text.
    virtual void MessageWithDetail(const QString& text, const QString& detail,
                                   PromptIcon icon = PromptIcon::None) {
        Message(detail.isEmpty() ? text : text + '\n' + detail, icon);
    }
};

// The real one: a QMessageBox carrying the application's title.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Message(const QString& text, PromptIcon icon = PromptIcon::None) override;
    PromptAnswer Ask(const QString& text, PromptButtons buttons,
                     PromptIcon icon = PromptIcon::None) override;
    void MessageWithDetail(const QString& text, const QString& detail,
                           PromptIcon icon = PromptIcon::None) override;

private:
    QWidget* parent_;
};

// The title message boxes show, since they have none of their own.
inline const char* ApplicationTitle() {
    return "KR471pcsoft";
}

} // namespace kr471
