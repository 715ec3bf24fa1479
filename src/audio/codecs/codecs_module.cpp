// The entry of libkr471_sound.so, the module that holds FFmpeg and libebur128.
#include "audio/codecs/loudness.h"
#include "audio/codecs/mp2_encoder.h"
#include "audio/codecs/sound_reader.h"

#include <QtGlobal>

namespace kr471 {

namespace {

class FfmpegCodecs : public SoundCodecs {
public:
    // FFmpeg's own log would go to the terminal of a program that tells the user itself.
    FfmpegCodecs() { av_log_set_level(AV_LOG_QUIET); }
    std::unique_ptr<SoundDecoder> NewDecoder() override { return std::make_unique<SoundReader>(); }
    std::unique_ptr<SoundEncoder> NewEncoder() override { return std::make_unique<Mp2Encoder>(); }
    std::unique_ptr<LoudnessMeter> NewLoudnessMeter(int sampleRate) override {
        return std::make_unique<Loudness>(sampleRate);
    }
};

} // namespace

} // namespace kr471

extern "C" Q_DECL_EXPORT int kr471_sound_codecs_version() {
    return kr471::SoundCodecsVersion;
}

extern "C" Q_DECL_EXPORT kr471::SoundCodecs* kr471_sound_codecs() {
    static kr471::FfmpegCodecs codecs;
    return &codecs;
}
