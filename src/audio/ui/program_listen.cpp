/*
 * Joins playable sentence files into streams, writes each stream to a temporary file and plays
 * these in turn, while a timer turns the output's position into the step now playing. Play asks
 * the reader for a plan, Start receives it, and the end callback set in PlayStream goes on to the
 * next stream or to Finish. Stop is the common reset of plan, position and temporary folder, and
 * Play, Finish, SetOutput and the destructor all go through it.
 */
#include "audio/ui/program_listen.h"

#include "audio/length_reader.h"
#include "audio/ui/sound_output.h"
#include "audio/ui/sound_player.h"
#include "card/mp2_frames.h"
#include "platform/file_system.h"
#include "platform/log_categories.h"

#include <QFile>

namespace kr471 {

namespace {

// Ask and Forget must name the same channel, or Stop would not drop a plan still being read.
constexpr int PlanChannel = 0;
constexpr qint64 LargestSound = 128LL * 1024 * 1024;

// Steps count from 0 inside and from 1 for the user: Step 4 reads "step 5".
QString StepWords(const StepSound& step) {
    return QStringLiteral("step %1: %2").arg(step.Step + 1).arg(step.Shown);
}

QString MarkText(const ListenPart& part) {
    QString text = QStringLiteral("Playing ") + part.Text;
    if (!part.Skipped.isEmpty())
        text += QStringLiteral("; passed over ") + part.Skipped.join(QStringLiteral(", "));
    return text;
}

} // namespace

// Goes through the steps once. Those passed over gather in skipped until the next playable step
// takes them into its part; what is left after the last one becomes SkippedAtEnd.
ListenPlan PlanListen(const ProgramSounds& sounds, const SoundLengths& lengths) {
    const SentenceFileFinder finder(lengths.Files(), sounds.Folders);
    const ProgramLength program = LengthOfProgram(sounds, finder, lengths);
    ListenPlan plan;
    QStringList skipped;
    for (const StepSound& step : program.Steps) {
        if (step.MStep) {
            skipped << StepWords(step) + QStringLiteral(" (an M step)");
            continue;
        }
        if (!step.Reason.isEmpty()) {
            skipped << StepWords(step) + QStringLiteral(" (") + step.Reason + ')';
            continue;
        }
        const FsValue<QByteArray> bytes = lengths.Files().ReadFile(step.Path, LargestSound);
        const Mp2Frames frames = bytes ? CountMp2Frames(bytes.Value) : Mp2Frames{};
        if (!bytes || !frames.Plays()) {
            skipped << StepWords(step) + QStringLiteral(" (") +
                           (bytes ? frames.Refusal : bytes.ErrorText) + ')';
            continue;
        }
        // Only the last stream can be continued, because the order of steps must hold: rates of
        // 44100, 44100, 48000 and 44100 in one layer give three streams, not two.
        if (plan.Streams.isEmpty() || plan.Streams.last().SampleRate != frames.SampleRate ||
            plan.Streams.last().SamplesPerFrame != frames.SamplesPerFrame) {
            ListenStream stream;
            stream.SampleRate = frames.SampleRate;
            stream.SamplesPerFrame = frames.SamplesPerFrame;
            plan.Streams << stream;
        }
        ListenStream& stream = plan.Streams.last();
        // StartMs comes from the samples gathered before this file is added: 96000 samples at
        // 48000 Hz put the next part at 2000 ms.
        stream.Parts << ListenPart{step.Step, StepWords(step) + ' ' + step.Name, skipped,
                                   stream.Samples * 1000 / stream.SampleRate};
        skipped.clear();
        // Bytes after the last counted frame are cut off, so that the next file's frames follow
        // directly.
        stream.Bytes += bytes.Value.left(frames.End);
        stream.Samples += frames.Samples();
    }
    plan.SkippedAtEnd = skipped;
    return plan;
}

ProgramListen::ProgramListen(std::shared_ptr<const SoundLengths> lengths, QObject* parent)
    : QObject(parent), reader_(new LengthReader(std::move(lengths), this)), make_(NewSoundOutput),
      hasDevice_(HasSoundDevice) {
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, &ProgramListen::Tick);
}

ProgramListen::~ProgramListen() {
    Stop();
}

void ProgramListen::SetOutput(OutputMaker make, std::function<bool()> hasDevice) {
    Stop();
    // The old output is dropped so that the next Play makes one with the new maker.
    output_.reset();
    make_ = std::move(make);
    hasDevice_ = std::move(hasDevice);
}

// An empty answer means only that reading the files has begun; a later failure comes through
// Ended.
QString ProgramListen::Play(const ProgramSounds& sounds) {
    Stop();
    if (!hasDevice_())
        return NoSoundDeviceText();
    if (!output_) {
        QString error;
        output_ = make_(&error);
        if (!output_)
            return error;
    }
    active_ = true;
    emit Marked(-1, QStringLiteral("Reading the sentence files…"));
    // The plan is made off the window's thread, so the lambda holds its own copy of sounds.
    reader_->Ask<ListenPlan>(
        PlanChannel, [sounds](const SoundLengths& lengths) { return PlanListen(sounds, lengths); },
        [this](const ListenPlan& plan) { Start(plan); });
    return {};
}

void ProgramListen::Start(const ListenPlan& plan) {
    plan_ = plan;
    folder_ = std::make_unique<QTemporaryDir>();
    qCDebug(LogSound) << "listen:" << plan_.Streams.size() << "streams";
    if (plan_.Streams.isEmpty()) {
        Finish({});
        return;
    }
    PlayStream(0);
}

void ProgramListen::PlayStream(int index) {
    stream_ = index;
    // Reset so that the first Tick marks part 0 even when the previous stream also ended on its
    // part 0.
    part_ = -1;
    const QString path = folder_->filePath(QStringLiteral("listen%1.mp2").arg(index));
    QFile file(path);
    // Writes are buffered, so a full disk may show only at the flush; it is checked before the
    // output gets the file.
    if (!file.open(QIODevice::WriteOnly) || file.write(plan_.Streams[index].Bytes) < 0 ||
        !file.flush()) {
        Finish(file.errorString());
        return;
    }
    file.close();
    output_->Play(path, [this](const QString& error) {
        if (!error.isEmpty())
            Finish(error);
        else if (stream_ + 1 < plan_.Streams.size())
            PlayStream(stream_ + 1);
        else
            Finish({});
    });
    // Marks the first step at once instead of after the first 50 ms interval.
    Tick();
    poll_.start();
}

void ProgramListen::Tick() {
    // While the plan is still being read active_ is true but stream_ is -1, and there is no part
    // to look up.
    if (!active_ || stream_ < 0)
        return;
    const QList<ListenPart>& parts = plan_.Streams[stream_].Parts;
    const qint64 at = output_->PositionMs();
    // Finds the last part that has begun: with starts at 0, 2000 and 5000 ms, position 2500 gives
    // part 1.
    int part = 0;
    while (part + 1 < parts.size() && parts[part + 1].StartMs <= at)
        ++part;
    if (part == part_)
        return;
    part_ = part;
    emit Marked(parts[part].Step, MarkText(parts[part]));
}

void ProgramListen::Finish(const QString& error) {
    qCDebug(LogSound) << "listen: ended" << error;
    // Copied out first, because Stop empties plan_.
    const QStringList skipped = plan_.SkippedAtEnd;
    const bool played = !plan_.Streams.isEmpty();
    Stop();
    QString text = error.isEmpty() ? (played ? QStringLiteral("Played to the end")
                                             : QStringLiteral("No step to play"))
                                   : QString();
    if (!text.isEmpty() && !skipped.isEmpty())
        text += QStringLiteral("; passed over ") + skipped.join(QStringLiteral(", "));
    // Follows the empty mark that Stop emits, so the closing text is the one that stays. After an
    // error the text is empty and the reason travels with Ended.
    emit Marked(-1, text);
    emit Ended(error);
}

void ProgramListen::Stop() {
    reader_->Forget(PlanChannel);
    poll_.stop();
    // The output is stopped before folder_ is reset below, which removes the file it plays from.
    if (output_ && active_)
        output_->Stop();
    const bool was = active_;
    if (was)
        qCDebug(LogSound) << "listen: stopped";
    active_ = false;
    stream_ = -1;
    part_ = -1;
    plan_ = {};
    folder_.reset();
    // Emitted after the state is cleared, so a receiver that asks Active gets false. A second Stop
    // emits nothing.
    if (was)
        emit Marked(-1, {});
}

} // namespace kr471
