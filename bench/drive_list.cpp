// Lists this machine's drives with every volume asked in this process (no time limit) and with
// each asked in a child process of its own (the time limit), and sets the two times side by side:
// what the protection against hung volumes costs a listing.
#include "platform/linux_drive_list.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>

using namespace kr471;

namespace {

template <typename F> double MicrosPerRun(int runs, F f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i)
        f();
    return double(t.nsecsElapsed()) / runs / 1000.0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    LinuxDriveList direct(LinuxDriveList::Paths(), &LinuxDriveList::StatVfs);
    LinuxDriveList limited;
    qsizetype drives = 0;
    qsizetype ready = 0;
    for (const DriveInfo& d : limited.ListDrives()) {
        ++drives;
        ready += d.ready ? 1 : 0;
    }
    const double here = MicrosPerRun(runs, [&] { direct.ListDrives(); });
    const double forked = MicrosPerRun(runs, [&] { limited.ListDrives(); });
    QTextStream out(stdout);
    out << drives << " drives, " << ready << " asked and ready, " << runs << " runs\n"
        << "asked in this process: " << here << " us a listing\n"
        << "asked in child processes: " << forked << " us a listing (" << forked / here
        << " times)\n";
    return 0;
}
