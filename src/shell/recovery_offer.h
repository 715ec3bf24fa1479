#pragma once

#include <QString>

namespace kr471 {

class Document;
class FileSystem;
class Prompter;
class RecoveryKeeper;
class RecoveryStore;
class frmMain;

// At start: unsaved work an earlier run left in a recovery copy is offered back. Yes opens it as
// a project never saved; No sets the copy aside (recovery.stf.declined-<time>), so that it is
// offered no more and still not lost; a copy that cannot be read is kept aside and the user is
// told where. True when the project was restored.
bool OfferRecovery(RecoveryStore& store, RecoveryKeeper& keeper, Prompter& prompter, FileSystem& fs,
                   const Document& doc, frmMain& main);

// The question, naming the project, the file it came from, when the copy was made and where it
// goes when declined.
QString RestoreQuestion(const QString& project, const QString& origin, const QString& written,
                        const QString& folder);

} // namespace kr471
