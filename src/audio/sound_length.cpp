/*
 * Works out how long a sentence file plays by counting its frames, and keeps the answer by path
 * together with the file's stamp. Of asks for the stamp first and reads the file only when no kept
 * entry matches it; a refusal is kept just as a length is.
 */
#include "audio/sound_length.h"

#include "card/mp2_frames.h"
#include "platform/log_categories.h"

namespace kr471 {

namespace {

// A card holds at most 128 MiB: no sentence file is larger.
constexpr qint64 LargestSound = 128LL * 1024 * 1024;

} // namespace

SoundLength LengthOfSound(const QByteArray& bytes) {
    const Mp2Frames frames = CountMp2Frames(bytes);
    // With a sample rate of 0, Known() is false whatever the refusal says.
    if (!frames.Plays())
        return {0, 0, frames.Refusal};
    return {frames.Samples(), frames.SampleRate, {}};
}

SoundLength SoundLengths::Of(const QString& path) const {
    const FsValue<FileStamp> stamp = fs_.Stamp(path);
    if (stamp) {
        // Held for the lookup only, not while the file is read, so two threads may both read a
        // file that is not kept yet.
        const std::lock_guard<std::mutex> hold(lock_);
        const auto it = kept_.constFind(path);
        if (it != kept_.constEnd() && it->Stamp == stamp.Value)
            return it->Length;
    }
    const FsValue<QByteArray> bytes = fs_.ReadFile(path, LargestSound);
    SoundLength length;
    if (!bytes)
        length.Reason = bytes.ErrorText;
    else if (bytes.Value.size() > LargestSound)
        length.Reason = QStringLiteral("larger than a card");
    else
        length = LengthOfSound(bytes.Value);
    qCDebug(LogSound) << "length of" << path << length.Samples << length.SampleRate
                      << length.Reason;
    // Kept only when the file is still the one stamped before it was read.
    const bool same = stamp && fs_.Stamp(path).Value == stamp.Value;
    const std::lock_guard<std::mutex> hold(lock_);
    // Counts reads that failed as well.
    ++reads_;
    if (same)
        kept_.insert(path, {stamp.Value, length});
    else
        kept_.remove(path);
    return length;
}

qint64 SoundLengths::Reads() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return reads_;
}

QString SecondsText(double seconds, int decimals) {
    return QString::number(seconds, 'f', decimals) + QStringLiteral(" s");
}

} // namespace kr471
