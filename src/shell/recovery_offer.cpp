/*
 * Takes a copy found in the store through reading, asking and opening, and reports true only when
 * all three succeed. The bytes are first parsed into a scratch document, which gives the question
 * its project name and leaves the main window's document alone until the user says Yes. The main
 * window then parses the same bytes again into its own document.
 */
#include "shell/recovery_offer.h"

#include "data/document.h"
#include "data/setting_reader.h"
#include "platform/log_categories.h"
#include "platform/prompter.h"
#include "platform/recovery_store.h"
#include "shell/frm_main.h"
#include "shell/recovery_keeper.h"

#include <QDateTime>

namespace kr471 {

QString RestoreQuestion(const QString& project, const QString& origin, const QString& written,
                        const QString& folder) {
    const QString from = origin.isEmpty() ? QStringLiteral("a project never saved")
                                          : QStringLiteral("file ") + origin;
    // One arg call with four values fills the places in a single pass, so a project named "%2"
    // appears as written; chained calls would replace the "%2" inside the name.
    return QStringLiteral("The program ended before the project \"%1\" was saved.\n"
                          "A recovery copy of %2 was made at %3.\n\n"
                          "Restore it? It opens as a new project, to be saved where you choose. "
                          "No puts the copy aside in %4.")
        .arg(project, from, written, folder);
}

bool OfferRecovery(RecoveryStore& store, RecoveryKeeper& keeper, Prompter& prompter, FileSystem& fs,
                   const Document& doc, frmMain& main) {
    const auto found = store.Find();
    if (!found)
        return false;
    const QString written = found->Written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    qCDebug(LogSession) << "recovery copy found:" << store.CopyPath() << "of" << written;

    const FsValue<QByteArray> bytes = store.Read();
    Document scratch(doc.ProgramFolder());
    // A failed read stops the test before the parser sees its value; both failures are handled
    // alike.
    if (!bytes || ReadSettingBytes(scratch, bytes.Value, fs).Outcome != ReadOutcome::Read) {
        const FsValue<QString> aside = store.KeepAside(QStringLiteral("broken"));
        prompter.Message(
            aside ? QStringLiteral("The recovery copy made at %1 cannot be read. It is kept as %2.")
                        .arg(written, aside.Value)
                  : QStringLiteral("The recovery copy %1 made at %2 cannot be read: %3")
                        .arg(store.CopyPath(), written, aside.ErrorText),
            PromptIcon::Information);
        return false;
    }
    const QString question =
        RestoreQuestion(scratch.WorkSetting.Project.Name, found->Origin, written, store.Folder());
    if (prompter.Ask(PromptId::RestoreRecovery, question, PromptButtons::YesNo,
                     PromptIcon::Question) != PromptAnswer::Yes) {
        // Set aside, not deleted: the box also answers No when it is closed, or when a signal
        // ends the program while it is open.
        qCDebug(LogSession) << "recovery copy declined";
        store.KeepAside(QStringLiteral("declined"));
        return false;
    }
    // False here also covers a project editor that is already open.
    if (!main.OpenRecovered(bytes.Value, found->Origin)) {
        // Read once already; the project name may have been refused again: the copy stays.
        qCDebug(LogSession) << "recovery copy not opened; it stays";
        return false;
    }
    // Only after the project is open: a keeper that owned the copy while the document held nothing
    // unsaved would remove it at its next Update. From here on a save clears the copy as it would
    // any other.
    keeper.Adopt();
    qCDebug(LogSession) << "recovery copy restored";
    return true;
}

} // namespace kr471
