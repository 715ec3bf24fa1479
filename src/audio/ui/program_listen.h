#pragma once

#include "audio/program_length.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

namespace kr471 {

class LengthReader;
class SoundOutput;

// One sentence step inside a stream of the program.
struct ListenPart {
    int Step = 0;
    QString Text;        // "step 5: A012 TWO.MP2"
    QStringList Skipped; // the steps passed over since the previous part, in words
    qint64 StartMs = 0;  // where it begins in its stream
};

// The frames of consecutive sentence steps of one layer and sampling frequency, one after the
// other in one file: a player plays them without a gap between the files.
struct ListenStream {
    QByteArray Bytes;
    int SampleRate = 0;
    int SamplesPerFrame = 0;
    qint64 Samples = 0;
    QList<ListenPart> Parts;
};

struct ListenPlan {
    QList<ListenStream> Streams;
    QStringList SkippedAtEnd;
};

// The streams that play the sentence steps of sounds in order. M steps, and steps whose file is
// missing or does not play, are passed over and said so.
ListenPlan PlanListen(const ProgramSounds& sounds, const SoundLengths& lengths);

// Plays a program's sentence steps through the sound output, one stream after the other, and
// tells which step is playing. The files are read off the window's thread.
class ProgramListen : public QObject {
    Q_OBJECT
public:
    using OutputMaker = std::function<std::unique_ptr<SoundOutput>(QString* error)>;

    explicit ProgramListen(std::shared_ptr<const SoundLengths> lengths, QObject* parent = nullptr);
    ~ProgramListen() override;

    // Tests play through an output of their own, and answer whether there is a sound device.
    void SetOutput(OutputMaker make, std::function<bool()> hasDevice);

    // Stops what plays and starts sounds from its first step. "" when it starts, else what to
    // tell the user (nothing plays then).
    QString Play(const ProgramSounds& sounds);
    void Stop();
    bool Active() const { return active_; }

signals:
    // The step now playing (-1: none) and the mark to show for it.
    void Marked(int step, const QString& text);
    // Playing ended by itself; error "" at the end of the last step.
    void Ended(const QString& error);

private:
    void Start(const ListenPlan& plan);
    void PlayStream(int index);
    void Tick();
    void Finish(const QString& error);

    LengthReader* reader_;
    OutputMaker make_;
    std::function<bool()> hasDevice_;
    std::unique_ptr<SoundOutput> output_;
    std::unique_ptr<QTemporaryDir> folder_;
    QTimer poll_;
    ListenPlan plan_;
    int stream_ = -1;
    int part_ = -1;
    bool active_ = false;
};

} // namespace kr471
