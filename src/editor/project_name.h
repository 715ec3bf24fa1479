#pragma once

#include <QString>

namespace kr471 {

class Document;
class FileSystem;

// What may be typed into a project name box: no character IsFileNameText refuses, and only
// characters the setting file's code page holds (anything else would be saved as "?").
bool IsProjectNameText(const QString& text);

// A name that may become the project's folder: a project name (IsProjectName) that is not the
// work folder "SoundTmp" in any letter case (its sound files are deleted whenever the sentence
// table editor closes) and not the name of a file in the program folder, in any letter case
// (a folder cannot take it, and a card or Windows does not tell the two apart).
bool IsFreeProjectName(const Document& doc, const FileSystem& fs, const QString& name);

} // namespace kr471
