/*
 * Declares a loudness meter that keeps libebur128's state behind a pointer, so that its users need
 * not include that library's header.
 */
#pragma once

#include "audio/sound_codecs.h"

namespace kr471 {

// LoudnessMeter through libebur128.
class Loudness : public LoudnessMeter {
public:
    explicit Loudness(int sampleRate);
    ~Loudness() override;
    Loudness(const Loudness&) = delete;
    Loudness& operator=(const Loudness&) = delete;

    void Add(const std::vector<std::int16_t>& samples) override;
    double Gain() const override;

private:
    struct Meter;
    std::unique_ptr<Meter> meter_;
};

} // namespace kr471
