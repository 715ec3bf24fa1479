/*
 * Loads the sound module once per process: LoadSoundCodecs runs Load under a once flag, and Load
 * settles the version before it asks for the codecs. A failed load is kept as well, so later calls
 * repeat its error without trying again.
 */
#include "audio/sound_codecs.h"

#include "platform/module_loader.h"

#include <mutex>

namespace kr471 {

namespace {

using VersionCall = int (*)();
using CodecsCall = SoundCodecs* (*)();

struct Loaded {
    SoundCodecs* codecs = nullptr;
    QString error;
};

Loaded Load() {
    Loaded loaded;
    const auto version = reinterpret_cast<VersionCall>(
        ModuleSymbol(QStringLiteral("kr471_sound"), "kr471_sound_codecs_version", &loaded.error));
    if (!version)
        return loaded;
    // Compared before the codecs are fetched, because calling through classes that were declared
    // differently would be undefined.
    if (version() != SoundCodecsVersion) {
        loaded.error = QStringLiteral("the sound module is of another version of this program");
        return loaded;
    }
    const auto codecs = reinterpret_cast<CodecsCall>(
        ModuleSymbol(QStringLiteral("kr471_sound"), "kr471_sound_codecs", &loaded.error));
    if (codecs)
        loaded.codecs = codecs();
    return loaded;
}

} // namespace

SoundCodecs* LoadSoundCodecs(QString* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = Load(); });
    if (!loaded.codecs && error)
        *error = QStringLiteral("the sound converter cannot be loaded: ") + loaded.error;
    return loaded.codecs;
}

} // namespace kr471
