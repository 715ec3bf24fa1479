#pragma once

#include <QStringList>
#include <QTextStream>

namespace kr471::cli {

// Exit codes shared by the commands.
constexpr int ExitOk = 0;
constexpr int ExitFormatError = 1;
constexpr int ExitReadFailed = 2;
constexpr int ExitWriteFailed = 3;
constexpr int ExitUsage = 64;

// Each command gets its own arguments (without the command word).
int RunCheck(const QStringList& args, QTextStream& out, QTextStream& err);
int RunResave(const QStringList& args, QTextStream& out, QTextStream& err);
int RunCardFile(const QStringList& args, QTextStream& out, QTextStream& err);
int RunShow(const QStringList& args, QTextStream& out, QTextStream& err);
int RunDrives(const QStringList& args, QTextStream& out, QTextStream& err);
int RunConvert(const QStringList& args, QTextStream& out, QTextStream& err);
int RunMp2Check(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace kr471::cli
