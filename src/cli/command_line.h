#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace kr471::cli {

// One command's options and arguments as users type them: "--size 32" and "--size=32", options
// before, between and after the arguments, "--" before arguments that begin with a dash, -h or
// --help for the command's help made from the same options, and --verbose for the log of the
// long work on standard error.
class CommandLine {
public:
    // usage: the arguments after the command word and its options, as the help's first line
    // shows them; summary: what the command does, in a sentence or two.
    CommandLine(const char* command, const char* usage, const char* summary);

    // An option with a value when valueName is given, a flag otherwise.
    void Option(const QString& name, const QString& description, const QString& valueName = {},
                const QString& defaultValue = {});
    void Option(const QCommandLineOption& option);

    // Parses args (without the command word). Nothing when the command goes on; otherwise the
    // exit code to end with: 0 after the help was shown, ExitUsage after wrong use (said on err
    // with the usage line). When counts are given, the number of arguments is checked too.
    std::optional<int> Parse(const QStringList& args, QTextStream& out, QTextStream& err,
                             qsizetype fewest = 0, qsizetype most = -1);

    // After Parse: the options' values and the arguments.
    bool IsSet(const QString& name) const { return parser_.isSet(name); }
    QString Value(const QString& name) const { return parser_.value(name); }
    QStringList Values(const QString& name) const { return parser_.values(name); }
    QStringList Arguments() const { return parser_.positionalArguments(); }

    // Ends with wrong use: what was wrong and the usage line on err; answers ExitUsage.
    int WrongUse(const QString& what, QTextStream& err) const;
    QString UsageLine() const;
    QString HelpText() const;

private:
    QString command_;
    QString usage_;
    QCommandLineParser parser_;
};

// --project-folder DIR of the card commands.
QCommandLineOption ProjectFolderOption();

// Switches on the log of the long work (the kr471.* logging categories) on standard error.
void LogToStandardError();

} // namespace kr471::cli
