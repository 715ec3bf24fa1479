// Ten minutes of 48 kHz stereo speech converted into a sentence file by the program's converter,
// next to the ffmpeg command line doing the same conversion, in the same run. Prints the median
// of each and their ratio (the goal is at most 1.2). Run by hand: bench_audio_convert [ROUNDS].
#include "audio/sound_converter.h"
#include "platform/job.h"
#include "platform/linux_file_system.h"
#include "walk_through.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace kr471;

namespace {

// Gives the program at most ten minutes (600000 ms). A program that cannot be started, runs past
// that limit or exits with a nonzero code counts as failed, and its own error output is passed on
// to stderr.
bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Without an argument five rounds are run. Zero, a negative number or text that atoi reads as
    // 0 is raised to 1, so the medians have at least one time to work on.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString voice = dir.filePath("voice.wav");
    const QString speech = dir.filePath("speech.wav");
    const char* text = "Good morning. The train to the harbour leaves from platform two in five "
                       "minutes. Please mind the gap between the train and the platform. Thank "
                       "you for travelling with us today.";
    // The spoken text is short, so sox plays it 81 times (once and 80 repeats) and cuts the result
    // at 600 seconds. The speech must therefore last at least about 7.4 seconds to fill ten
    // minutes.
    if (!Run("espeak-ng", {"-w", voice, QString::fromLatin1(text)}) ||
        !Run("sox", {voice, "-r", "48000", "-c", "2", speech, "repeat", "80", "trim", "0", "600"}))
        return 1;
    std::printf("source: %s, %lld bytes, ten minutes of 48 kHz stereo speech\n", qPrintable(speech),
                QFile(speech).size());

    LinuxFileSystem fs;
    NoProgress progress;
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < rounds; ++round) {
        // Both results of a round go into a folder of its own, which is deleted with them when the
        // round ends.
        QTemporaryDir out;
        QElapsedTimer t;
        t.start();
        const ConvertResult made = ConvertSound(fs, speech, out.path(), ConvertOptions{}, progress);
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!made.Made()) {
            std::fprintf(stderr, "%s\n", qPrintable(made.Error));
            return 1;
        }
        t.restart();
        // The time for ffmpeg includes starting its process and waiting for its end, while the
        // converter is called inside this one.
        if (!Run("ffmpeg", {"-v", "error", "-y", "-i", speech, "-ac", "1", "-ar", "44100", "-c:a",
                            "mp2", "-b:a", "64k", out.filePath("ffmpeg.mp2")}))
            return 1;
        theirs.push_back(double(t.nsecsElapsed()) / 1e6);
        // The sizes have to be read here, while the round's folder still exists.
        std::printf("round %d: converter %.0f ms, ffmpeg %.0f ms (%lld and %lld bytes)\n",
                    round + 1, ours.back(), theirs.back(), QFile(made.Path).size(),
                    QFile(out.filePath("ffmpeg.mp2")).size());
    }
    const double a = bench::Median(ours);
    const double b = bench::Median(theirs);
    std::printf("median: converter %.0f ms, ffmpeg %.0f ms, ratio %.2f (goal <= 1.2)\n", a, b,
                a / b);
    return 0;
}
