/*
 * Parses the arguments of one kr471ctl command and writes its help and its wrong-use messages.
 * Options are added before Parse, whose answer steers the command: an exit code means that it ends
 * there, nullopt that it goes on. Help goes to out and wrong use to err, both with the same usage
 * line.
 */
#include "cli/command_line.h"

#include "cli/commands.h"

#include <QLoggingCategory>

namespace kr471::cli {

namespace {

const QString HelpName = QStringLiteral("help");
const QString VerboseName = QStringLiteral("verbose");

} // namespace

CommandLine::CommandLine(const char* command, const char* usage, const char* summary)
    : command_(QString::fromLatin1(command)), usage_(QString::fromLatin1(usage)) {
    parser_.setApplicationDescription(QString::fromLatin1(summary));
    // Makes -help mean --help; by default Qt would read it as the single letters h, e, l and p.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOption({{QStringLiteral("h"), HelpName}, QStringLiteral("Show this help.")});
    parser_.addOption(
        {VerboseName, QStringLiteral("Tell on standard error what the long work does.")});
}

void CommandLine::Option(const QString& name, const QString& description, const QString& valueName,
                         const QString& defaultValue) {
    parser_.addOption(QCommandLineOption(name, description, valueName, defaultValue));
}

void CommandLine::Option(const QCommandLineOption& option) {
    parser_.addOption(option);
}

QString CommandLine::UsageLine() const {
    QString line = QStringLiteral("usage: kr471ctl ") + command_ + QStringLiteral(" [options]");
    if (!usage_.isEmpty())
        line += ' ' + usage_;
    return line;
}

QString CommandLine::HelpText() const {
    // Qt's own first line names the program without the command word: ours stands instead.
    QString text = parser_.helpText();
    const qsizetype firstEnd = text.indexOf('\n');
    // The cut keeps the line break itself, so the rest of Qt's text starts on a new line below
    // ours.
    return UsageLine() + (firstEnd < 0 ? QString('\n') : text.mid(firstEnd));
}

int CommandLine::WrongUse(const QString& what, QTextStream& err) const {
    err << "kr471ctl " << command_ << ": " << what << '\n'
        << UsageLine() << '\n'
        << "(kr471ctl " << command_ << " --help tells more)\n";
    return ExitUsage;
}

std::optional<int> CommandLine::Parse(const QStringList& args, QTextStream& out, QTextStream& err,
                                      qsizetype fewest, qsizetype most) {
    // Qt skips the first entry as the program's name, so one is put in front; without it the first
    // real argument would be lost.
    if (!parser_.parse(QStringList{QStringLiteral("kr471ctl")} + args))
        return WrongUse(parser_.errorText(), err);
    // Comes before the count checks, so that help is shown even when required arguments are
    // missing.
    if (parser_.isSet(HelpName)) {
        out << HelpText();
        return ExitOk;
    }
    if (parser_.isSet(VerboseName))
        LogToStandardError();
    const qsizetype count = parser_.positionalArguments().size();
    if (count < fewest)
        return WrongUse(QStringLiteral("missing arguments"), err);
    // A negative limit means no limit. With a limit of 1 and the arguments a b c, the message
    // lists b c.
    if (most >= 0 && count > most)
        return WrongUse(QStringLiteral("too many arguments: ") +
                            parser_.positionalArguments().mid(most).join(' '),
                        err);
    return std::nullopt;
}

QCommandLineOption ProjectFolderOption() {
    return {QStringLiteral("project-folder"),
            QStringLiteral("Take the sentence files from DIR, not from the project's folder."),
            QStringLiteral("DIR")};
}

// Replaces filter rules set by an earlier call instead of adding to them.
void LogToStandardError() {
    QLoggingCategory::setFilterRules(QStringLiteral("kr471.*=true"));
}

} // namespace kr471::cli
