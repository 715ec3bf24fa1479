#pragma once

#include "audio/ui/sound_output.h"
#include "helpers/file_bytes.h"

#include <QByteArrayList>
#include <QStringList>
#include <functional>
#include <memory>

namespace kr471::test {

// What the stand-in for the sound device was asked to do; the test moves its position and ends
// the file as a device would.
struct RecordedSound {
    QByteArrayList Played; // the bytes of each file, as they were when Play was called
    int Stops = 0;
    bool Playing = false;
    qint64 PositionMs = 0;
    std::function<void(const QString&)> Ended;

    // The file now playing reaches its end.
    void End() {
        Playing = false;
        PositionMs = 0;
        if (auto ended = std::exchange(Ended, nullptr))
            ended({});
    }
};

class RecordingSoundOutput : public SoundOutput {
public:
    explicit RecordingSoundOutput(std::shared_ptr<RecordedSound> record)
        : record_(std::move(record)) {}
    void Play(const QString& path, std::function<void(const QString&)> ended) override {
        record_->Played << ReadBytes(path);
        record_->Playing = true;
        record_->PositionMs = 0;
        record_->Ended = std::move(ended);
    }
    void Stop() override {
        ++record_->Stops;
        record_->Playing = false;
        record_->Ended = nullptr;
    }
    bool Playing() const override { return record_->Playing; }
    qint64 PositionMs() const override { return record_->PositionMs; }

private:
    std::shared_ptr<RecordedSound> record_;
};

// A maker of stand-in outputs that all write into record.
inline auto RecordingOutputs(std::shared_ptr<RecordedSound> record) {
    return [record](QString*) -> std::unique_ptr<SoundOutput> {
        return std::make_unique<RecordingSoundOutput>(record);
    };
}

} // namespace kr471::test
