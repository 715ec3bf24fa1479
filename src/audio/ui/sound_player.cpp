/*
 * Plays one sound at a time and lets the same call start and stop it. current_ holds the path
 * being played and is cleared on a stop, an end or an error, so a repeated Toggle can tell a
 * second press from a new request. Ended is emitted for a normal end or a playback error, not for
 * Stop.
 */
#include "audio/ui/sound_player.h"

#include "platform/file_names.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace kr471 {

QString NoSoundDeviceText() {
    return QStringLiteral("This computer has no sound device: the sound cannot be played.");
}

bool HasSoundDevice() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

// Keeps the function rather than its answer, so Toggle asks anew each time and notices a device
// plugged in later.
SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent), hasDevice_(HasSoundDevice) {}

SoundPlayer::~SoundPlayer() {
    Stop();
}

bool SoundPlayer::Playing() const {
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

void SoundPlayer::Stop() {
    if (player_)
        player_->stop();
    current_.clear();
}

QString SoundPlayer::Toggle(const QString& path) {
    // Only a sound still playing is stopped by its own path; once it has ended, the same path
    // starts it again.
    if (Playing() && path == current_) {
        Stop();
        return {};
    }
    Stop();
    if (!QFileInfo(path).isFile())
        return FileNamePart(path) + QStringLiteral(": the file is not found.");
    if (!hasDevice_())
        return NoSoundDeviceText();
    // The Qt player and its output are made on first use and kept, so their signals are connected
    // just once.
    if (!player_) {
        player_ = new QMediaPlayer(this);
        output_ = new QAudioOutput(this);
        player_->setAudioOutput(output_);
        connect(player_, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::EndOfMedia && !current_.isEmpty()) {
                        current_.clear();
                        emit Ended({});
                    }
                });
        connect(player_, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& text) {
                    // The name is taken first because Stop clears current_.
                    const QString name = FileNamePart(current_);
                    Stop();
                    emit Ended(name + QStringLiteral(": ") + text);
                });
    }
    current_ = path;
    player_->setSource(QUrl::fromLocalFile(path));
    player_->play();
    return {};
}

} // namespace kr471
