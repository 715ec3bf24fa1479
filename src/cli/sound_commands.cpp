/*
 * Two commands that work through a list of sound files: one converts recordings into a folder, the
 * other tells whether the unit plays each file. Neither stops at a file that fails; they note the
 * failure, go on with the next file and sum up the whole run in one exit code. Results go to out
 * and errors to err. No setting file is involved, so neither goes through WithDocument.
 */
#include "audio/card_sound_check.h"
#include "audio/sound_converter.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "platform/job.h"
#include "platform/linux_file_system.h"

#include <optional>

namespace kr471::cli {

namespace {

struct ConvertRequest {
    ConvertOptions Options;
    QString Folder;
    QStringList Files;
};

// A number option's value, when it is one of the allowed ones.
bool TakeNumber(const QString& text, const QList<int>& allowed, int& value) {
    bool ok = false;
    const int number = text.toInt(&ok);
    // toInt gives 0 for a text that is no number, so ok is tested as well as the list. The
    // caller's value is written only after both tests pass.
    if (!ok || !allowed.contains(number))
        return false;
    value = number;
    return true;
}

// Builds the choices for help and error texts: 32 and 64 become "32|64".
QString Joined(const QList<int>& numbers) {
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join('|');
}

// Nothing when the command goes on with request; otherwise the exit code to end with.
std::optional<int> ParseConvert(const QStringList& args, ConvertRequest& r, QTextStream& out,
                                QTextStream& err) {
    CommandLine line("convert", "-o FOLDER FILE...",
                     "Convert recordings into sentence files the unit plays (64 kbit/s and "
                     "44100 Hz unless told).");
    line.Option("bitrate", "The bit rate in kbit/s: " + Joined(AllowedBitRates()) + ".", "KBITS");
    line.Option("rate", "The sample rate in Hz: " + Joined(AllowedSampleRates()) + ".", "HZ");
    line.Option("level", "Even the loudness.");
    line.Option("o", "The folder the sentence files go into.", "FOLDER");
    if (const std::optional<int> end = line.Parse(args, out, err, 1))
        return end;
    // TakeNumber runs only when the option was given; otherwise BitRate keeps the default that
    // ConvertOptions holds.
    if (line.IsSet("bitrate") &&
        !TakeNumber(line.Value("bitrate"), AllowedBitRates(), r.Options.BitRate))
        return line.WrongUse("the bit rate is one of " + Joined(AllowedBitRates()) + ", not " +
                                 line.Value("bitrate"),
                             err);
    // Works as for the bit rate: an absent option leaves SampleRate as it was.
    if (line.IsSet("rate") &&
        !TakeNumber(line.Value("rate"), AllowedSampleRates(), r.Options.SampleRate))
        return line.WrongUse("the sample rate is one of " + Joined(AllowedSampleRates()) +
                                 ", not " + line.Value("rate"),
                             err);
    r.Options.Level = line.IsSet("level");
    r.Folder = line.Value("o");
    // Testing the text and not IsSet also refuses a folder given as an empty string.
    if (r.Folder.isEmpty())
        return line.WrongUse(QStringLiteral("-o FOLDER is missing"), err);
    r.Files = line.Arguments();
    return std::nullopt;
}

} // namespace

// Converts each FILE into a file the unit plays, in FOLDER; one line per file.
int RunConvert(const QStringList& args, QTextStream& out, QTextStream& err) {
    ConvertRequest request;
    if (const std::optional<int> end = ParseConvert(args, request, out, err))
        return *end;
    const ConvertOptions& options = request.Options;
    const QString& folder = request.Folder;
    const QStringList& files = request.Files;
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
        // Both streams are flushed after each file, so a long run shows its progress and the lines
        // of out and err appear in the order of the files.
        out.flush();
        err.flush();
    }
    // One failure is enough for the error code: with three files and one failed, the two converted
    // ones remain reported on out but the command ends with ExitReadFailed.
    return failed ? ExitReadFailed : ExitOk;
}

// Says for each FILE whether the unit plays it, and if not, why.
int RunMp2Check(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine line("mp2-check", "FILE...",
                     "Say for each FILE whether the unit plays it, and if not why.");
    if (const std::optional<int> end = line.Parse(args, out, err, 1))
        return *end;
    const LinuxFileSystem fs;
    bool allPlay = true;
    bool unreadable = false;
    for (const QString& file : line.Arguments()) {
        const CardSoundCheck check = CheckCardSound(fs, file);
        // Tested before the refusal, because a file that could not be read has no verdict. The
        // continue keeps it from being reported as playing and leaves allPlay as it was.
        if (!check.ReadError.isEmpty()) {
            err << "kr471ctl: " << file << ": " << check.ReadError << "\n";
            unreadable = true;
            continue;
        }
        if (check.Refusal.isEmpty())
            out << file << ": plays\n";
        else
            out << file << ": does not play: " << check.Refusal << "\n";
        // Once a file is refused this stays false, whatever the later files give.
        allPlay = allPlay && check.Refusal.isEmpty();
    }
    // A read error outranks a refusal: one unreadable file and one that does not play end in
    // ExitReadFailed, not ExitFormatError.
    if (unreadable)
        return ExitReadFailed;
    return allPlay ? ExitOk : ExitFormatError;
}

} // namespace kr471::cli
