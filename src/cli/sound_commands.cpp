#include "audio/card_sound_check.h"
#include "audio/sound_converter.h"
#include "cli/commands.h"
#include "platform/job.h"
#include "platform/linux_file_system.h"

namespace kr471::cli {

namespace {

const char* const ConvertUsage =
    "usage: kr471ctl convert [--bitrate 64|96|128|192] [--rate 44100|32000] [--level] -o FOLDER "
    "FILE...\n";

// A number option's value, when it is one of the allowed ones.
bool TakeNumber(const QStringList& args, qsizetype& i, const QList<int>& allowed, int& value) {
    bool ok = false;
    const int number = args.value(++i).toInt(&ok);
    if (!ok || !allowed.contains(number))
        return false;
    value = number;
    return true;
}

} // namespace

// Converts each FILE into a file the unit plays, in FOLDER; one line per file.
int RunConvert(const QStringList& args, QTextStream& out, QTextStream& err) {
    ConvertOptions options;
    QString folder;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        bool ok = true;
        if (a == "--bitrate")
            ok = TakeNumber(args, i, AllowedBitRates(), options.BitRate);
        else if (a == "--rate")
            ok = TakeNumber(args, i, AllowedSampleRates(), options.SampleRate);
        else if (a == "--level")
            options.Level = true;
        else if (a == "-o" && i + 1 < args.size())
            folder = args[++i];
        else if (a.startsWith(u'-') && a != "-")
            ok = false;
        else
            files << a;
        if (!ok) {
            err << ConvertUsage;
            return ExitUsage;
        }
    }
    if (folder.isEmpty() || files.isEmpty()) {
        err << ConvertUsage;
        return ExitUsage;
    }
    LinuxFileSystem fs;
    NoProgress progress;
    int failed = 0;
    for (const QString& file : files) {
        const ConvertResult result = ConvertSound(fs, file, folder, options, progress);
        if (result.Made()) {
            out << file << " -> " << result.Name << "\n";
        } else {
            err << "kr471ctl: " << result.Error << "\n";
            ++failed;
        }
        out.flush();
        err.flush();
    }
    return failed ? ExitReadFailed : ExitOk;
}

// Says for each FILE whether the unit plays it, and if not, why.
int RunMp2Check(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.isEmpty()) {
        err << "usage: kr471ctl mp2-check FILE...\n";
        return ExitUsage;
    }
    const LinuxFileSystem fs;
    bool allPlay = true;
    bool unreadable = false;
    for (const QString& file : args) {
        const CardSoundCheck check = CheckCardSound(fs, file);
        if (!check.ReadError.isEmpty()) {
            err << "kr471ctl: " << file << ": " << check.ReadError << "\n";
            unreadable = true;
            continue;
        }
        if (check.Refusal.isEmpty())
            out << file << ": plays\n";
        else
            out << file << ": does not play: " << check.Refusal << "\n";
        allPlay = allPlay && check.Refusal.isEmpty();
    }
    if (unreadable)
        return ExitReadFailed;
    return allPlay ? ExitOk : ExitFormatError;
}

} // namespace kr471::cli
