#pragma once

#include <QString>

namespace kr471 {

enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, RetryCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

// Which question is asked, whatever its text says: a caller that answers without a person (the
// command line, a test) answers by this, never by comparing texts.
enum class PromptId {
    WriteCard,            // "Write setting file at drive:..."
    OverwriteSetting,     // "Write over the setting data"
    ReplaceReadOnly,      // a read-only file of that name is in the way
    FormatStart,          // the format's start question
    SaveChanges,          // save the project before it is closed or replaced
    CloseWindow,          // a window's edits would be lost on closing
    EditsNotApplied,      // the table's edits are not applied yet
    SetFolder,            // make the project folder
    ProgramCopy,          // copy one program over another
    DeleteSlotsBeyond128, // a 128-slot card drops slots 129 - 512
    ConvertDropped,       // convert a dropped recording for the unit
    RetryAfterError,      // a file operation failed; the text is the system's
    ReplaceFile,          // the name chosen in a save dialog is taken by a file
    RestoreRecovery,      // a recovery copy of unsaved work was left by the last run
};

// Every message box and question of the application goes through this seam, so that tests can
// script the answers and read the exact texts shown. A job asks from its own thread through one
// of these too; the one it is handed carries the question to the window's thread.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void Message(const QString& text, PromptIcon icon = PromptIcon::None) = 0;
    virtual PromptAnswer Ask(PromptId id, const QString& text, PromptButtons buttons,
                             PromptIcon icon = PromptIcon::None) = 0;
    // A message whose box also says why, under the text (OK button only). Where a prompter
    // has no room for the reason, it goes on the line after the text.
    virtual void MessageWithDetail(const QString& text, const QString& detail,
                                   PromptIcon icon = PromptIcon::None) {
        Message(detail.isEmpty() ? text : text + '\n' + detail, icon);
    }
};

// The title message boxes show, since they have none of their own.
inline const char* ApplicationTitle() {
    return "KR471pcsoft";
}

} // namespace kr471
