#pragma once

#include "data/project_folder_path.h"

#include <QString>

namespace kr471 {

class Document;
class FileSystem;
class Prompter;

// A project name names a folder inside the program folder: it must not be empty, must hold no
// character IsFileNameText refuses, and must not be "." or "..".
bool IsProjectName(const QString& name);

// Gives a renamed project its folder: creates the new folder and copies every file of the old
// one into it, replacing files of the same name; the old folder stays. A failure shows the
// platform's text with Retry (repeat the failed step) and Cancel (go on with the next step).
void MoveProjectFolder(const Document& doc, FileSystem& fs, Prompter& prompter,
                       const QString& oldName, const QString& newName);

// Creates the project's folder when it is missing, asking Retry or Cancel on failure.
void EnsureProjectFolder(const Document& doc, FileSystem& fs, Prompter& prompter,
                         const QString& name);

} // namespace kr471
