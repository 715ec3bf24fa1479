/*
 * Starts and stops one sound at a time and turns a failure into a text for the user. Toggle checks
 * the file, then the device, then makes the output once and keeps it for later plays. current_
 * names the file being played, which a second press is compared with.
 */
#include "audio/ui/sound_player.h"

#include "audio/ui/sound_output.h"
#include "platform/file_names.h"

#include <QFileInfo>

namespace kr471 {

QString NoSoundDeviceText() {
    return QStringLiteral("This computer has no sound device: the sound cannot be played.");
}

bool HasSoundDevice() {
    return SoundDevicePresent();
}

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent), hasDevice_(HasSoundDevice) {}

SoundPlayer::~SoundPlayer() {
    Stop();
}

bool SoundPlayer::Playing() const {
    return output_ && output_->Playing();
}

void SoundPlayer::Stop() {
    if (output_)
        output_->Stop();
    current_.clear();
}

QString SoundPlayer::Toggle(const QString& path) {
    if (Playing() && path == current_) {
        Stop();
        return {};
    }
    Stop();
    if (!QFileInfo(path).isFile())
        return FileNamePart(path) + QStringLiteral(": the file is not found.");
    if (!hasDevice_())
        return NoSoundDeviceText();
    if (!output_) {
        QString error;
        output_ = NewSoundOutput(&error);
        if (!output_)
            return error;
    }
    current_ = path;
    output_->Play(path, [this](const QString& error) {
        // The name is taken before current_ is cleared, since the message still needs it.
        const QString name = FileNamePart(current_);
        current_.clear();
        emit Ended(error.isEmpty() ? QString() : name + QStringLiteral(": ") + error);
    });
    return {};
}

} // namespace kr471
