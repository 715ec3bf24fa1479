/*
 * Entry point of kr471ctl: picks the kind of Qt application the command needs, answers the general
 * help and version itself, and hands the remaining words to the command's function. The
 * application object comes first because the word list is taken from it, while its class depends
 * on the command, so the command is looked up once in argv beforehand. Whatever the chosen
 * function returns becomes the exit code of the process, and all commands write through the two
 * streams made here.
 */
#include "cli/command_line.h"
#include "cli/commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Goes to standard output when help is asked for and to standard error after wrong use. It is kept
// by hand, apart from the commands table in main and the options each command declares, so a new
// command, option or exit code has to be added here too. The image sizes are also spelled out
// here, while the image command builds its own help from constants.
const char* const Usage =
    "usage: kr471ctl COMMAND ARGUMENTS\n"
    "\n"
    "  check FILE           read FILE as the application's Open does\n"
    "  resave FILE OUT      read FILE and save it again as OUT\n"
    "  card-file FILE OUT   read FILE and write its card part (the card's KR471.CSV) as OUT\n"
    "  show FILE            print a readable summary of FILE\n"
    "  drives               list the drives and whether each can hold a KR-471 card\n"
    "  write-card [--overwrite] [--replace-read-only] [--project-folder DIR] FILE CARD_FOLDER...\n"
    "                       write FILE's project onto the cards mounted at CARD_FOLDER... (all\n"
    "                       at once) as the application's Card Write does, with the sentence\n"
    "                       files of the project folder or DIR; its messages go to standard\n"
    "                       output. A question is answered Cancel or No unless its flag says\n"
    "                       yes: --overwrite for \"Write over the setting data\",\n"
    "                       --replace-read-only for replacing a read-only file on the card\n"
    "  verify-card [--project-folder DIR] FILE CARD_FOLDER\n"
    "                       compare the card at CARD_FOLDER, read past the cache, with what a\n"
    "                       card write of FILE's project puts on it; list what differs, is\n"
    "                       missing or is extra\n"
    "  image [--size MIB] [--label NAME] [--project-folder DIR] FILE OUT.img\n"
    "                       make a FAT16 card image (64 MiB and KR471 unless told; 16 to 128\n"
    "                       MiB) holding what a card write of FILE's project puts on a card\n"
    "  format [--slots 512|128] [--yes] CARD_FOLDER\n"
    "                       format the card mounted at CARD_FOLDER as the application's Format\n"
    "                       does and give it a blank setting file of 128 (or 512) slots and the\n"
    "                       test tone; asks on the terminal first unless --yes (exit 3 the\n"
    "                       format failed, 5 not confirmed, 6 the card refused untouched)\n"
    "  print FILE --kind K [--program N] [--pages FIRST-LAST] --pdf OUT\n"
    "                       print FILE into the PDF file OUT: K 0 all setting data, 1 file\n"
    "                       information, 2 all programs, 4 program N\n"
    "  convert [--bitrate 64|96|128|192] [--rate 44100|32000] [--level] -o FOLDER FILE...\n"
    "                       convert recordings into sentence files the unit plays\n"
    "                       (64 kbit/s and 44100 Hz unless told; --level evens the loudness)\n"
    "  mp2-check FILE...    say for each FILE whether the unit plays it, and if not why\n"
    "  lengths [--project-folder DIR] [--sentences] FILE\n"
    "                       how long each program of FILE plays (a tab-separated line per\n"
    "                       program with steps), or with --sentences each used slot's file;\n"
    "                       exit 4 when a length is not known\n"
    "\n"
    "Exit codes: 0 done; 1 format error (mp2-check: a file the unit does not play);\n"
    "2 FILE cannot be read (convert: a file was not converted); 3 OUT cannot be written, or the\n"
    "card write did not run to its end; 4 the card does not hold everything the project puts\n"
    "on a card; 64 wrong use.\n"
    "\n"
    "Options may stand anywhere among a command's arguments, with their value after a blank or\n"
    "an equals sign (--size=32); after \"--\" every word is an argument. --verbose, before the\n"
    "command or among its options, tells on standard error what the long work does.\n"
    "kr471ctl --version shows the version; --help after a command shows that command.\n";

// Used just for a help word that stands alone; after a command, the help option is left to that
// command's own parser.
bool IsHelp(const QString& arg) {
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

} // namespace

// The streams are locals declared after app, so on every return they are flushed and destroyed
// before the application object goes.
int main(int argc, char** argv) {
    // Printing draws text, which needs a QGuiApplication; with no display it runs offscreen.
    std::unique_ptr<QCoreApplication> app;
    // Index of the command word in argv: 2 for "kr471ctl --verbose print ...", 1 for "kr471ctl
    // print ...". With --verbose alone argc is 2 and the index is 2 as well, so the argc test
    // below keeps argv from being read past its last word.
    const int commandAt = argc > 1 && std::strcmp(argv[1], "--verbose") == 0 ? 2 : 1;
    if (argc > commandAt && std::strcmp(argv[commandAt], "print") == 0) {
        // Has to happen before the QGuiApplication is constructed, since that is when Qt chooses
        // its platform plugin. A platform the user has set is kept; an unset or empty variable
        // becomes offscreen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        // The other commands get no GUI application, so no platform plugin is loaded for them.
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Set before any command runs, because Qt derives per-application paths from this name. It is
    // kr471, not the kr471ctl that the messages show.
    QCoreApplication::setApplicationName(QStringLiteral("kr471"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The first entry is the program's own name; what remains starts with --verbose or the
    // command.
    QStringList args = QCoreApplication::arguments().mid(1);
    // Help must be the only word here: "kr471ctl image --help" has two and goes on to the image
    // command.
    if (args.size() == 1 && IsHelp(args[0])) {
        out << Usage;
        return kr471::cli::ExitOk;
    }
    // Looked for among all the words before a command is chosen, so "kr471ctl show --version"
    // prints the version and runs nothing.
    if (args.contains(QLatin1String("--version"))) {
        out << "kr471ctl " << KR471_VERSION << '\n';
        return kr471::cli::ExitOk;
    }
    // Also guards the call of first() below, which needs a list that is not empty.
    if (args.isEmpty()) {
        err << Usage;
        return kr471::cli::ExitUsage;
    }
    // --verbose before the command is the same as among its options.
    if (args.first() == QLatin1String("--verbose")) {
        args.removeFirst();
        kr471::cli::LogToStandardError();
    }
    // Checked a second time because "kr471ctl --verbose" leaves nothing once its only word is
    // removed, and takeFirst() needs a word to take.
    if (args.isEmpty()) {
        err << Usage;
        return kr471::cli::ExitUsage;
    }
    // Taking the word out leaves args as the Run functions expect them, without the command word.
    const QString command = args.takeFirst();
    using Runner = int (*)(const QStringList&, QTextStream&, QTextStream&);
    // Each row ties a command word to its function; all of them share the Runner signature, so a
    // new command needs only a row here to be reached.
    const struct {
        const char* name;
        Runner run;
    } commands[] = {
        {"check", kr471::cli::RunCheck},        {"resave", kr471::cli::RunResave},
        {"card-file", kr471::cli::RunCardFile}, {"show", kr471::cli::RunShow},
        {"drives", kr471::cli::RunDrives},      {"write-card", kr471::cli::RunWriteCard},
        {"print", kr471::cli::RunPrint},        {"convert", kr471::cli::RunConvert},
        {"mp2-check", kr471::cli::RunMp2Check}, {"verify-card", kr471::cli::RunVerifyCard},
        {"image", kr471::cli::RunImage},        {"format", kr471::cli::RunFormat},
        {"lengths", kr471::cli::RunLengths},
    };
    // The word has to match in full and in case: "Show" or "sho" finds no row and ends as an
    // unknown command.
    for (const auto& c : commands)
        if (command == QLatin1String(c.name))
            return c.run(args, out, err);
    err << "kr471ctl: unknown command " << command << "\n\n" << Usage;
    return kr471::cli::ExitUsage;
}
