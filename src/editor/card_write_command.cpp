/*
 * Asks before writing the card, then takes one writer through Prepare, the job run and Finish,
 * whose result the caller gets; a declined question returns false before anything is built.
 */
#include "editor/card_write_command.h"

#include "card/card_writer.h"
#include "data/document.h"
#include "platform/prompter.h"
#include "platform/ui/job_progress_window.h" // job_runner.h needs it complete
#include "platform/ui/job_runner.h"
#include "sentence/dlg_err_log.h"

namespace kr471 {

bool RunCardWrite(Document& doc, CardDrives& cards, FileSystem& fs, Prompter& prompter,
                  QWidget* window) {
    if (prompter.Ask(PromptId::WriteCard, WriteCardQuestion(doc.CardSlot),
                     PromptButtons::OkCancel) != PromptAnswer::Ok)
        return false;
    JobRunner runner(window, prompter);
    CardWriter writer(doc, cards, fs, prompter);
    writer.SetMissingFilesView([&runner, window](const QStringList& names) {
        // Qt widgets belong to the GUI thread, so the list is built and run there; names is
        // captured by reference.
        runner.OnWindowThread([&] {
            dlgErrLog list(names, window);
            list.exec();
        });
    });
    writer.Prepare(true);
    runner.Run(writer);
    return writer.Finish();
}

} // namespace kr471
