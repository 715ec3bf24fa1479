#pragma once

#include "platform/program_folder.h"

#include <QStringList>
#include <QTextStream>
#include <functional>

namespace kr471 {
class Document;
class LinuxFileSystem;
} // namespace kr471

namespace kr471::cli {

// Exit codes shared by the commands.
constexpr int ExitOk = 0;
constexpr int ExitFormatError = 1;
constexpr int ExitReadFailed = 2;
constexpr int ExitWriteFailed = 3; // also: the card write did not run to its end
// The card does not hold everything the project puts on a card: a sentence file was missing,
// refused or left as it was.
constexpr int ExitCardIncomplete = 4;
constexpr int ExitUsage = 64;

// Reads FILE as the application's Open does, with the application's program folder (its test
// tone checked by playable when given), and runs body on the document. Answers body's exit code,
// or the read's when the file cannot be read.
using DocumentBody = std::function<int(Document&, LinuxFileSystem&)>;
int WithDocument(const QString& path, QTextStream& err, const DocumentBody& body,
                 TonePlayable playable = nullptr);

// What the card commands say of a file the table names that the project folder lacks.
QString MissingFileText(const QString& name);

// Each command gets its own arguments (without the command word).
int RunCheck(const QStringList& args, QTextStream& out, QTextStream& err);
int RunResave(const QStringList& args, QTextStream& out, QTextStream& err);
int RunCardFile(const QStringList& args, QTextStream& out, QTextStream& err);
int RunShow(const QStringList& args, QTextStream& out, QTextStream& err);
int RunDrives(const QStringList& args, QTextStream& out, QTextStream& err);
int RunWriteCard(const QStringList& args, QTextStream& out, QTextStream& err);
int RunVerifyCard(const QStringList& args, QTextStream& out, QTextStream& err);
int RunImage(const QStringList& args, QTextStream& out, QTextStream& err);
int RunFormat(const QStringList& args, QTextStream& out, QTextStream& err);
int RunPrint(const QStringList& args, QTextStream& out, QTextStream& err);
int RunConvert(const QStringList& args, QTextStream& out, QTextStream& err);
int RunMp2Check(const QStringList& args, QTextStream& out, QTextStream& err);
int RunLengths(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace kr471::cli
