#pragma once

#include "card/volume_format.h"
#include "platform/job.h"

#include <QStringList>

#include <QTimer>

namespace kr471::test {

// A way of formatting that touches nothing: it records that it was started or abandoned and
// answers with the scripted outcome from the event loop (or never).
class RecordingFormat : public VolumeFormat {
public:
    explicit RecordingFormat(FormatOutcome answer = {FormatOutcome::Formatted, {}, {}})
        : answer_(std::move(answer)) {}

    int Starts = 0;
    int Abandons = 0;
    QString Label;
    bool Answers = true;

    void Start(const FormatTarget& target, const QString& label) override {
        ++Starts;
        Label = label;
        if (answer_.result == FormatOutcome::Formatted && answer_.mountPoint.isEmpty())
            answer_.mountPoint = target.drive.name;
        if (Answers)
            QTimer::singleShot(0, this, [this] { emit Done(answer_); });
    }
    void Abandon() override { ++Abandons; }

private:
    FormatOutcome answer_;
};

// A format's progress as a test reads it: the stages told as the file now, in order, and
// whether every one was finished and each pass begun once. Another progress may be told too.
class StageLog : public JobProgress {
public:
    explicit StageLog(JobProgress* also = nullptr) : also_(also) {}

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
    bool StopWanted() const override { return false; }

private:
    JobProgress* also_;
};

} // namespace kr471::test
