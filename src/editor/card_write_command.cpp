#include "editor/card_write_command.h"

#include "card/card_write_progress.h"
#include "card/card_writer.h"
#include "data/document.h"
#include "platform/ui/prompter.h"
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

} // namespace

bool RunCardWrite(Document& doc, CardDrives& cards, FileSystem& fs, Prompter& prompter,
                  QWidget* window) {
    if (prompter.Ask(WriteCardQuestion(doc.CardSlot), PromptButtons::OkCancel) != PromptAnswer::Ok)
        return false;
    CardWriter writer(doc, cards, fs, prompter);
    writer.SetMissingFilesView([window](const QStringList& names) {
        dlgErrLog list(names, window);
        list.exec();
    });
    ProgressWindow progress(window);
    writer.SetProgress(&progress);
    return writer.WriteCard(true);
}

} // namespace kr471
