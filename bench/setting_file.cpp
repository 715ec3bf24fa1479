// Writes and reads the largest setting file (512 used slots, 64 programs of 128 steps) and sets
// the times beside a plain QFile::readAll of the same bytes split into lines, run in the same go.
#include "data/document.h"
#include "data/setting_reader.h"
#include "data/setting_writer.h"
#include "platform/linux_file_system.h"
#include "platform/memory_text_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace kr471;

namespace {

// Fills every slot, program and step directly in CurrentSetting; the snapshot is taken last, once
// all of it is in place.
void FillLargest(Document& doc) {
    SettingData& d = doc.CurrentSetting;
    d.Project.Name = "Largest";
    d.Project.Creator = "Bench";
    d.Project.Explanation = "A document as large\r\nas the format allows,\r\nthree lines";
    d.Card.Attribute = 0xE6;
    // Slot 0 becomes "S0000001.MP2", "A001" and 1; slot 511 becomes "S0000512.MP2", "A512" and
    // 512.
    for (int i = 0; i < SlotCount; ++i)
        d.Slots[i] = {QString("S%1.MP2").arg(i + 1, 7, 10, QChar('0')),
                      QString("A%1").arg(i + 1, 3, 10, QChar('0')), i + 1};
    for (int p = 0; p < ProgramCount; ++p) {
        d.Programs[p].Name = QString("PROG%1").arg(p + 1, 4, 10, QChar('0'));
        d.Programs[p].Option = MethodRepeat | 0x0701;
        d.Programs[p].RepeatCount = 128;
        d.Programs[p].RepeatInterval = 104;
        // Every third step is "2215", the others a four-digit number from 1 to 512. Program index
        // 1, step index 1 gives 1 + (7 + 1) % 512 = 9, so "0009"; the remainder wraps the higher
        // sums, as 568 to 56 and so "0057".
        for (int s = 0; s < StepCount; ++s)
            d.Steps[p][s] = s % 3 == 0
                                ? QString("2215")
                                : QString("%1").arg(1 + (p * 7 + s) % 512, 4, 10, QChar('0'));
    }
    doc.TakeSnapshot();
}

// The mean over all runs, so one slow run raises the result. runs must be at least 1, which main
// sees to.
template <typename F> double NanosPerRun(int runs, F f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i)
        f();
    return double(t.nsecsElapsed()) / runs;
}

// The quickest of runs single runs of a and of b, taken in turns, so that a busy machine slows
// both alike and the ratio holds.
template <typename A, typename B> std::pair<double, double> QuickestInTurns(int runs, A a, B b) {
    // Starts far above any real time in nanoseconds, so the first run replaces it.
    double bestA = 1e18;
    double bestB = 1e18;
    for (int i = 0; i < runs; ++i) {
        bestA = std::min(bestA, NanosPerRun(1, a));
        bestB = std::min(bestB, NanosPerRun(1, b));
    }
    return {bestA, bestB};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    const QString path = dir.filePath("largest.stf");
    LinuxFileSystem fs;
    Document doc(dir.path());
    FillLargest(doc);

    qint64 bytes = 0;
    // Has to come first: the file the last run leaves at path is the one all the reads below use.
    // qFatal ends the program, so no times are printed after a failed save.
    const double write = NanosPerRun(runs, [&] {
        if (const SaveResult saved = SaveSettingFile(doc, path, fs); !saved.Ok)
            qFatal("save failed: %s", qPrintable(saved.ErrorText));
    });
    bytes = QFileInfo(path).size();
    // A second document takes the reads, so doc keeps the full data that the formatting further
    // down needs.
    Document reader(dir.path());
    const double read = NanosPerRun(runs, [&] {
        // Each read starts from a new setting, and that reset is inside the measured time. It is
        // measured alone further down: a read of 500 us with a reset of 100 us leaves 400 us for
        // the reading itself.
        reader.NewSetting();
        if (ReadSettingFile(reader, path, fs).Outcome != ReadOutcome::Read)
            qFatal("read failed");
    });
    // Loaded once, outside the clock, so that the next time set against the read from disk shows
    // what fetching the file adds.
    const QByteArray onDisk = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const double readMemory = NanosPerRun(runs, [&] {
        reader.NewSetting();
        if (ReadSettingBytes(reader, onDisk, fs).Outcome != ReadOutcome::Read)
            qFatal("read failed");
    });
    const double newSetting = NanosPerRun(runs, [&] { reader.NewSetting(); });
    qsizetype lines = 0;
    const double plain = NanosPerRun(runs, [&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("open failed");
        // Splitting gives one piece more than there are line ends: "a\nb\n" gives three. The
        // report therefore prints lines - 1.
        lines = f.readAll().split('\n').size();
    });
    // Measures the same two reads again in turns, keeping the best of each, as a check on the
    // means above, which were taken one after the other.
    const auto [quickestRead, quickestPlain] = QuickestInTurns(
        runs,
        [&] {
            reader.NewSetting();
            if (ReadSettingFile(reader, path, fs).Outcome != ReadOutcome::Read)
                qFatal("read failed");
        },
        [&] {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                qFatal("open failed");
            lines = f.readAll().split('\n').size();
        });
    const double format = NanosPerRun(runs, [&] { WriteSettingLines(doc); });
    // The same bytes written with a plain QFile, without the temporary file and sync.
    const QByteArray content = WriteSettingLines(doc);
    // content is made beforehand, so this time holds no formatting, while the time for
    // SaveSettingFile does. The file is closed when f goes out of scope, still within the run.
    const double plainWrite = NanosPerRun(runs, [&] {
        QFile f(dir.filePath("plain.stf"));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("plain write failed");
    });

    QTextStream out(stdout);
    out << "file: " << bytes << " bytes, " << lines - 1 << " lines, " << runs << " runs each\n";
    // Times are held in nanoseconds and divided by 1000 for printing: 1234567 becomes 1234.6 us.
    out << QString("write (SaveSettingFile, fsync):   %1 us\n").arg(write / 1000, 0, 'f', 1);
    out << QString("  of it formatting (WriteSettingLines): %1 us\n").arg(format / 1000, 0, 'f', 1);
    out << QString("read  (ReadSettingFile):          %1 us\n").arg(read / 1000, 0, 'f', 1);
    out << QString("  the same bytes from memory:     %1 us\n").arg(readMemory / 1000, 0, 'f', 1);
    out << QString("  of it NewSetting before it:     %1 us\n").arg(newSetting / 1000, 0, 'f', 1);
    out << QString("plain QFile::readAll + split:     %1 us\n").arg(plain / 1000, 0, 'f', 1);
    out << QString("plain QFile write of same bytes:  %1 us\n").arg(plainWrite / 1000, 0, 'f', 1);
    // Both sides are in nanoseconds, so the ratios need no conversion.
    out << QString("read / plain read:   %1\n").arg(read / plain, 0, 'f', 1);
    out << QString("  the quickest of each, in turns: %1 / %2 us = %3\n")
               .arg(quickestRead / 1000, 0, 'f', 1)
               .arg(quickestPlain / 1000, 0, 'f', 1)
               .arg(quickestRead / quickestPlain, 0, 'f', 1);
    out << QString("write / plain read:  %1\n").arg(write / plain, 0, 'f', 1);
    out << QString("write / plain write: %1\n").arg(write / plainWrite, 0, 'f', 1);
    out << QString("formatting / plain read: %1\n").arg(format / plain, 0, 'f', 1);
    return 0;
}
