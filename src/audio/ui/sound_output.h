#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kr471 {

// The machine's sound device, through Qt Multimedia. It lives in a module of its own
// (libkr471_player.so), loaded when sound is first played or the device is first asked for, so
// that a start loads none of Qt Multimedia.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays path from its start; ended is called on the window's thread when it stops by itself:
    // "" at the end of the file, else the player's reason.
    virtual void Play(const QString& path, std::function<void(const QString& error)> ended) = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    // How far the file now playing has played, in milliseconds.
    virtual qint64 PositionMs() const = 0;
};

// What the module and the program must agree on; a module of another version is not used.
constexpr int SoundOutputVersion = 2;

// A new output; nullptr when the module cannot be loaded, and why in *error.
std::unique_ptr<SoundOutput> NewSoundOutput(QString* error);
// Whether the machine has a sound device (false when the module cannot be loaded).
bool SoundDevicePresent();

} // namespace kr471
