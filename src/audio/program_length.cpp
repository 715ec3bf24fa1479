/*
 * Works out how long a program plays by adding up the lengths of its steps' sentence files, and
 * puts the outcome into words. SoundsOfProgram takes step codes and slot names out of the
 * settings; LengthOfProgram then leads each used step from its code to a slot, file name, path and
 * length. SentenceFileFinder remembers listings and lengths, so a repeated step costs no second
 * look. Its const methods fill those stores without a lock, so one finder belongs to one thread at
 * a time.
 */
#include "audio/program_length.h"

#include "data/step_codes.h"
#include "platform/file_names.h"
#include "platform/file_system.h"

namespace kr471 {

// An error is remembered like a listing, so a finder asks for each folder only once.
const SentenceFileFinder::Listing& SentenceFileFinder::Listed(const QString& folder) const {
    auto it = listed_.find(folder);
    if (it != listed_.end())
        return *it;
    Listing listing;
    const FsValue<QStringList> names = fs_.ListFiles(folder, QStringLiteral("*"));
    if (!names)
        listing.Error = names.ErrorText;
    // Insert replaces: in reverse, so that the first listed file of a name is kept.
    for (auto n = names.Value.crbegin(); n != names.Value.crend(); ++n)
        listing.Path.insert(n->toUpper(), JoinPath(folder, *n));
    return *listed_.insert(folder, listing);
}

QString SentenceFileFinder::Find(const QString& name, QString* why) const {
    QString unreadable;
    const QString upper = name.toUpper();
    for (const QString& folder : folders_) {
        const Listing& listing = Listed(folder);
        // Not final: a later folder may still have the file, and the error only matters when none
        // has.
        if (!listing.Error.isEmpty())
            unreadable = listing.Error;
        const auto it = listing.Path.constFind(upper);
        if (it != listing.Path.constEnd())
            return *it;
    }
    *why = unreadable.isEmpty() ? name + QStringLiteral(" is missing from the project folder")
                                : name + QStringLiteral(": ") + unreadable;
    return {};
}

SoundLength SentenceFileFinder::Length(const QString& path, const SoundLengths& lengths) const {
    // The first answer is kept even when the length is unknown, so this finder does not notice a
    // file that changes later.
    auto it = asked_.constFind(path);
    if (it == asked_.constEnd())
        it = asked_.insert(path, lengths.Of(path));
    return *it;
}

ProgramSounds SoundsOfProgram(const SettingData& data, int index, const QStringList& folders) {
    ProgramSounds sounds;
    sounds.Steps = data.Steps[std::size_t(index)];
    for (int slot = 0; slot < data.SlotCountUsed(); ++slot)
        sounds.SlotNames << data.Slots[std::size_t(slot)].FileName;
    sounds.Folders = folders;
    return sounds;
}

namespace {

StepSound SoundOfStep(int index, const QString& code, const ProgramSounds& sounds,
                      const SentenceFileFinder& finder, const SoundLengths& lengths) {
    StepSound step;
    step.Step = index;
    const int slotCount = int(sounds.SlotNames.size());
    step.Shown = StepShownOnCard(code, slotCount);
    if (code.startsWith(u'2')) {
        step.MStep = true;
        return step;
    }
    const int slot = code.toInt();
    if (step.Shown.isEmpty()) {
        step.Shown = code;
        step.Reason = QStringLiteral("the card has no slot %1").arg(slot);
        return step;
    }
    // Slots count from 1: code 3 takes SlotNames[2]. This relies on StepShownOnCard giving an
    // empty text for a slot outside 1 to slotCount.
    step.Name = sounds.SlotNames[slot - 1];
    if (step.Name.isEmpty()) {
        step.Reason = QStringLiteral("slot %1 holds no sentence file").arg(slot);
        return step;
    }
    // Find writes to Reason only when it fails.
    step.Path = finder.Find(step.Name, &step.Reason);
    if (step.Path.isEmpty())
        return step;
    step.Length = finder.Length(step.Path, lengths);
    if (!step.Length.Known())
        step.Reason = step.Name + QStringLiteral(": ") + step.Length.Reason;
    return step;
}

} // namespace

ProgramLength LengthOfProgram(const ProgramSounds& sounds, const SentenceFileFinder& finder,
                              const SoundLengths& lengths) {
    ProgramLength length;
    for (int i = 0; i < StepCount; ++i) {
        const QString& code = sounds.Steps[std::size_t(i)];
        if (code.isEmpty())
            continue;
        StepSound step = SoundOfStep(i, code, sounds, finder, lengths);
        // Only the first step without a length gives the reason, numbered by its place in the
        // program: with step 2 empty, the code after it is still step 3.
        if (step.MStep)
            ++length.MSteps;
        else if (!step.Reason.isEmpty() && length.Reason.isEmpty())
            length.Reason =
                QStringLiteral("step %1 (%2): %3").arg(i + 1).arg(step.Shown, step.Reason);
        else
            length.Seconds += step.Length.Seconds();
        length.Steps << step;
    }
    return length;
}

QString ProgramLengthText(const ProgramLength& length) {
    QString text =
        length.Known() ? SecondsText(length.Seconds, 1) : QStringLiteral("? ") + length.Reason;
    // M steps add no time to the sum, so their number is named beside it, also when the length is
    // unknown.
    if (length.MSteps > 0)
        text += QStringLiteral(" + %1 M steps").arg(length.MSteps);
    return text;
}

QString StepSoundText(const StepSound& step) {
    if (step.MStep)
        return step.Shown + QStringLiteral(": an M step, not a sentence");
    if (!step.Reason.isEmpty())
        return step.Shown + QStringLiteral(": ? ") + step.Reason;
    return step.Shown + ' ' + step.Name + ' ' + SecondsText(step.Length.Seconds(), 3);
}

} // namespace kr471
