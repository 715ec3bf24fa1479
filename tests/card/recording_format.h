#pragma once

#include "card/volume_format.h"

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

} // namespace kr471::test
