#include "card/card_drives.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "platform/linux_drive_list.h"

namespace kr471::cli {

namespace {

// A tab or a line end in a name would break the columns: written as the mount table writes them.
QString Field(QString text) {
    text.replace('\\', QLatin1String("\\134"));
    text.replace('\t', QLatin1String("\\011"));
    text.replace('\n', QLatin1String("\\012"));
    return text;
}

} // namespace

// Every drive of this machine and whether it can hold a KR-471 card; what a user runs when the
// card does not appear in the card slot menu.
int RunDrives(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine line("drives", "",
                     "List the drives and whether each can hold a KR-471 card, one a line.");
    if (const std::optional<int> end = line.Parse(args, out, err, 0, 0))
        return *end;
    LinuxDriveList list;
    out << "# name\ttype\tready\tfile system\tlabel\ttotal\tfree\tavailable\tcandidate\treason\n";
    for (const DriveInfo& d : list.ListDrives()) {
        const QString failure = CandidateFailure(d);
        out << Field(d.name) << '\t' << static_cast<int>(d.type) << '\t' << (d.ready ? 1 : 0)
            << '\t' << Field(d.fileSystem) << '\t' << Field(d.label) << '\t' << d.totalBytes << '\t'
            << d.freeBytes << '\t' << d.availableBytes << '\t' << (failure.isEmpty() ? 1 : 0)
            << '\t' << failure << '\n';
    }
    return ExitOk;
}

} // namespace kr471::cli
