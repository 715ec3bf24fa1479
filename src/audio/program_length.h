#pragma once

#include "audio/sound_length.h"
#include "data/setting_data.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace kr471 {

class FileSystem;

// One look at the sentence files: finds them as the card write does (the first listed file of
// the first folder whose name equals the slot's apart from letter case), each folder listed
// once and each file's length asked once, however many steps name it.
class SentenceFileFinder {
public:
    SentenceFileFinder(const FileSystem& fs, QStringList folders)
        : fs_(fs), folders_(std::move(folders)) {}
    // The path of the file named name; "" and why not in *why.
    QString Find(const QString& name, QString* why) const;
    SoundLength Length(const QString& path, const SoundLengths& lengths) const;

private:
    struct Listing {
        QString Error;                // the folder could not be listed
        QHash<QString, QString> Path; // by upper-case name, the first listed
    };
    const Listing& Listed(const QString& folder) const;

    const FileSystem& fs_;
    QStringList folders_;
    mutable QHash<QString, Listing> listed_;
    mutable QHash<QString, SoundLength> asked_;
};

// What a program's length is made of, taken on the window's thread so that the work off it
// reads nothing the window may change meanwhile.
struct ProgramSounds {
    std::array<QString, StepCount> Steps; // stored codes, "" for no step
    QStringList SlotNames;                // by slot index, of the slots the card has
    QStringList Folders;                  // where the sentence files are looked for
};

// Program `index` (0..63) of data, its files looked for in folders.
ProgramSounds SoundsOfProgram(const SettingData& data, int index, const QStringList& folders);

// One step of a program as it sounds.
struct StepSound {
    int Step = 0;  // index 0..127
    QString Shown; // as the step box shows it: "A012", "M1.5"
    bool MStep = false;
    QString Name; // the slot's file name
    QString Path; // the file found; "" when none
    SoundLength Length;
    // Why the step is not heard: the slot is empty, its file missing or not played.
    QString Reason;
};

struct ProgramLength {
    QList<StepSound> Steps; // the program's steps in order, empty ones left out
    double Seconds = 0;     // of the sentence steps whose length is known
    int MSteps = 0;
    QString Reason; // the first step whose length is not known, in words; "" when all are

    bool Known() const { return Reason.isEmpty(); }
};

// The length of a program: the sum over its sentence steps in step order; M steps are counted
// apart. The one rule of the program window, the step editor and kr471ctl lengths.
ProgramLength LengthOfProgram(const ProgramSounds& sounds, const SentenceFileFinder& finder,
                              const SoundLengths& lengths);

// "12.3 s", "12.3 s + 2 M steps", "? step 4 (A009): TWO.MP2 is missing from the project folder".
QString ProgramLengthText(const ProgramLength& length);

// A step's sentence and its length, one line: "A009 TWO.MP2 1.234 s", "M1.5: an M step".
QString StepSoundText(const StepSound& step);

} // namespace kr471
