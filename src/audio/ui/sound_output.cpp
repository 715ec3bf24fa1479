/*
 * Loads the player module on first need and reaches it through three C entry points.
 * NewSoundOutput and SoundDevicePresent both go through Loaded, which does the work once and keeps
 * the outcome, so a failed load is not tried again while the program runs.
 */
#include "audio/ui/sound_output.h"

#include "platform/module_loader.h"

#include <mutex>

namespace kr471 {

namespace {

struct Entries {
    SoundOutput* (*make)() = nullptr;
    bool (*hasDevice)() = nullptr;
    QString error;
};

const Entries& Loaded() {
    static std::once_flag once;
    static Entries entries;
    std::call_once(once, [] {
        const QString name = QStringLiteral("kr471_player");
        const auto version =
            reinterpret_cast<int (*)()>(ModuleSymbol(name, "kr471_player_version", &entries.error));
        if (!version)
            return;
        // Checked before the other entries are looked up, since a SoundOutput of another layout
        // could not be called rightly.
        if (version() != SoundOutputVersion) {
            entries.error =
                QStringLiteral("the player module is of another version of this program");
            return;
        }
        entries.make = reinterpret_cast<SoundOutput* (*)()>(
            ModuleSymbol(name, "kr471_player_new", &entries.error));
        entries.hasDevice = reinterpret_cast<bool (*)()>(
            ModuleSymbol(name, "kr471_player_has_device", &entries.error));
        // A null make stands for an unusable module, so callers need to test only that one
        // pointer.
        if (!entries.make || !entries.hasDevice)
            entries.make = nullptr;
    });
    return entries;
}

} // namespace

std::unique_ptr<SoundOutput> NewSoundOutput(QString* error) {
    const Entries& entries = Loaded();
    if (!entries.make) {
        *error = QStringLiteral("the sound player cannot be loaded: ") + entries.error;
        return nullptr;
    }
    return std::unique_ptr<SoundOutput>(entries.make());
}

bool SoundDevicePresent() {
    const Entries& entries = Loaded();
    return entries.make && entries.hasDevice();
}

} // namespace kr471
