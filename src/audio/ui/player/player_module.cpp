// The entry of libkr471_player.so, the module that holds Qt Multimedia.
#include "audio/ui/sound_output.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace kr471 {

namespace {

// Wraps one QMediaPlayer. End of media and errors both lead to End, which hands the outcome to the
// callback given to the latest Play.
class MediaOutput : public SoundOutput {
public:
    MediaOutput() {
        player_.setAudioOutput(&output_);
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia)
                                 End({});
                         });
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
                         [this](QMediaPlayer::Error, const QString& text) {
                             player_.stop();
                             End(text);
                         });
    }
    ~MediaOutput() override { Stop(); }

    void Play(const QString& path, std::function<void(const QString&)> ended) override {
        // Set before the source, so that an error signalled while the source is being set already
        // reaches the new callback. The callback of an earlier Play is dropped untold.
        ended_ = std::move(ended);
        player_.setSource(QUrl::fromLocalFile(path));
        player_.play();
    }
    void Stop() override {
        // Cleared before the player stops, so that no signal raised by the stop reaches the
        // caller.
        ended_ = nullptr;
        player_.stop();
    }
    bool Playing() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }
    qint64 PositionMs() const override { return player_.position(); }

private:
    // The callback is moved out of ended_ before it runs, so it may itself call Play and store a
    // new one without that being lost.
    void End(const QString& error) {
        // Told once: a stop, or a second signal for the same end, tells nothing more.
        if (auto ended = std::exchange(ended_, nullptr))
            ended(error);
    }

    QMediaPlayer player_;
    QAudioOutput output_;
    std::function<void(const QString&)> ended_;
};

} // namespace

} // namespace kr471

extern "C" Q_DECL_EXPORT int kr471_player_version() {
    return kr471::SoundOutputVersion;
}

// The caller owns the returned object and deletes it through the virtual destructor of
// SoundOutput.
extern "C" Q_DECL_EXPORT kr471::SoundOutput* kr471_player_new() {
    return new kr471::MediaOutput;
}

extern "C" Q_DECL_EXPORT bool kr471_player_has_device() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}
