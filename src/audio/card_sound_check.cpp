#include "audio/card_sound_check.h"

#include "card/card_mp2.h"
#include "platform/file_system.h"

namespace kr471 {

CardSoundCheck CheckCardSound(const FileSystem& fs, const QString& path) {
    // Through FileSystem: a pipe or a device is refused, not read (it could block or never end).
    const FsValue<QByteArray> head = fs.ReadFile(path, 4);
    if (!head)
        return {head.ErrorText, {}};
    return {{}, CardMp2Refusal(head.Value.left(4))};
}

QString CardSoundRefusal(const FileSystem& fs, const QString& path) {
    const CardSoundCheck check = CheckCardSound(fs, path);
    return check.ReadError.isEmpty() ? check.Refusal : check.ReadError;
}

} // namespace kr471
