#pragma once

#include "platform/file_system.h"

#include <QString>

namespace kr471 {

// The file-name part of a path: the text after its last "/", or the whole text without one.
QString FileNamePart(const QString& path);

// folder joined with name, whether or not folder ends with "/".
QString JoinPath(const QString& folder, const QString& name);

// The name under which `name` lies in folder: the file of exactly that name when it exists,
// otherwise the one whose name equals it ignoring letter case (Windows and FAT cards do not tell
// "abc.mp2" from "ABC.MP2"; the table stores upper case while files on the PC are often lower
// case). "" when there is none; a failure when the folder cannot be listed.
FsValue<QString> FindFileName(const FileSystem& fs, const QString& folder, const QString& name);

// The name a copy into folder should take: the existing file that equals name ignoring letter
// case, so that a folder never holds two files the card would take for one; else name itself.
QString TargetFileName(const FileSystem& fs, const QString& folder, const QString& name);

} // namespace kr471
