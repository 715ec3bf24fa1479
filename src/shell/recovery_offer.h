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
// a project never saved; No removes the copy; a copy that cannot be read is kept aside and the
// user is told where. True when the project was restored.
bool OfferRecovery(RecoveryStore& store, RecoveryKeeper& keeper, Prompter& prompter, FileSystem& fs,
                   const Document& doc, frmMain& main);

// The question, naming the project, the file it came from and when the copy was made.
QString RestoreQuestion(const QString& project, const QString& origin, const QString& written);

} // namespace kr471
