#include "editor/card_write_command.h"

#include "card/card_write_progress.h"
#include "card/card_writer.h"
#include "data/document.h"
#include "platform/prompter.h"
#include "platform/ui/transfer_progress.h"
#include "sentence/dlg_err_log.h"

namespace kr471 {

namespace {

// The card write's progress shown in a progress window.
class ProgressWindow : public CardWriteProgress {
public:
    explicit ProgressWindow(QWidget* window)
        : progress_(window, QStringLiteral("Card write"), false) {}

    void Begin(CardPass pass, int files, qint64 bytes) override {
        checking_ = pass == CardPass::Check;
        progress_.Begin(files, bytes);
    }
    void StartFile(const QString& name) override {
        progress_.StartFile(checking_ ? QStringLiteral("Checking on the card: ") + name : name);
    }
    void Advance(qint64 fileDone) override { progress_.Advance(fileDone); }
    void FinishFile(qint64 size) override { progress_.FinishFile(size); }
    void End() override { progress_.End(); }

private:
    TransferProgress progress_;
    bool checking_ = false;
};

// The write's questions and messages, with the progress window out of the way: a window-modal
// progress window that comes up while a box is open would stand over it and block it. It comes
// back with the next file.
class ClearingPrompter : public Prompter {
public:
    ClearingPrompter(Prompter& shown, CardWriteProgress& progress)
        : shown_(shown), progress_(progress) {}
    void Message(const QString& text, PromptIcon icon) override {
        progress_.End();
        shown_.Message(text, icon);
    }
    void MessageWithDetail(const QString& text, const QString& detail, PromptIcon icon) override {
        progress_.End();
        shown_.MessageWithDetail(text, detail, icon);
    }
    PromptAnswer Ask(PromptId id, const QString& text, PromptButtons buttons,
                     PromptIcon icon) override {
        progress_.End();
        return shown_.Ask(id, text, buttons, icon);
    }

private:
    Prompter& shown_;
    CardWriteProgress& progress_;
};

} // namespace

bool RunCardWrite(Document& doc, CardDrives& cards, FileSystem& fs, Prompter& prompter,
                  QWidget* window) {
    if (prompter.Ask(PromptId::WriteCard, WriteCardQuestion(doc.CardSlot),
                     PromptButtons::OkCancel) != PromptAnswer::Ok)
        return false;
    ProgressWindow progress(window);
    ClearingPrompter clearing(prompter, progress);
    CardWriter writer(doc, cards, fs, clearing);
    writer.SetMissingFilesView([window, &progress](const QStringList& names) {
        progress.End();
        dlgErrLog list(names, window);
        list.exec();
    });
    writer.SetProgress(&progress);
    return writer.WriteCard(true);
}

} // namespace kr471
