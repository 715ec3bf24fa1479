#pragma once

#include "card/volume_format.h"
#include "platform/job.h"

#include <QStringList>

#include <atomic>
#include <functional>

namespace kr471::test {

// A way of formatting that touches nothing: it records that it was started and answers with
// the scripted outcome, or, where it does not answer, waits until the format's waits are over
// and gives up. It may be asked from the job's thread while the test looks on.
class RecordingFormat : public VolumeFormat {
public:
    explicit RecordingFormat(FormatOutcome answer = {FormatOutcome::Formatted, {}, {}})
        : answer_(std::move(answer)) {}

    std::atomic<int> Starts{0};
    std::atomic<int> GaveUps{0};
    QString Label;
    std::atomic<bool> Answers{true};
    // What the way does to the card meanwhile, if anything.
    std::function<void()> During;

    FormatOutcome Format(const FormatTarget& target, const QString& label,
                         const FormatWaits& waits) override {
        Label = label;
        ++Starts;
        if (During)
            During();
        if (!waits.Until([this] { return Answers.load(); }, 10)) {
            ++GaveUps;
            return {FormatOutcome::GaveUp, {}, QStringLiteral("recording")};
        }
        FormatOutcome answer = answer_;
        if (answer.result == FormatOutcome::Formatted && answer.mountPoint.isEmpty())
            answer.mountPoint = target.drive.name;
        return answer;
    }

private:
    FormatOutcome answer_;
};

// A format's progress as a test reads it: the stages told as the file now, in order, and
// whether every one was finished and each pass begun once. Another progress may be told too.
class StageLog : public JobProgress {
public:
    explicit StageLog(JobProgress* also = nullptr) : also_(also) {}

    std::atomic<bool> StopNow{false}; // what StopWanted answers
    QStringList Stages;
    int Begins = 0;
    int Finished = 0;

    void Begin(int files, qint64 bytes) override {
        ++Begins;
        if (also_)
            also_->Begin(files, bytes);
    }
    void StartFile(const QString& name) override {
        Stages << name;
        if (also_)
            also_->StartFile(name);
    }
    void Advance(qint64 done) override {
        if (also_)
            also_->Advance(done);
    }
    void FinishFile(qint64 size) override {
        ++Finished;
        if (also_)
            also_->FinishFile(size);
    }
    bool StopWanted() const override { return StopNow; }

private:
    JobProgress* also_;
};

} // namespace kr471::test
