#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace kr471 {

class SoundOutput;

// Plays one sound file at a time through the machine's sound device, for listening to a
// sentence before it is assigned. A second press on the same file stops it.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // Whether the machine has a sound device to play through; tests may answer for it.
    void SetHasDevice(std::function<bool()> hasDevice) { hasDevice_ = std::move(hasDevice); }

    // Plays path, or stops when it plays already. "" when it started or stopped, else what to
    // tell the user (nothing plays then).
    QString Toggle(const QString& path);
    void Stop();
    bool Playing() const;

signals:
    // Playing stopped by itself: the end of the file, or failed with `error` ("" at the end).
    void Ended(const QString& error);

private:
    std::function<bool()> hasDevice_;
    // Made on the first play: no sound system is loaded or asked before.
    std::unique_ptr<SoundOutput> output_;
    QString current_;
};

// Whether the machine has a sound device to play through.
bool HasSoundDevice();

// What Listen says on a machine without a sound device.
QString NoSoundDeviceText();

} // namespace kr471
