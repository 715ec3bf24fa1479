#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kr471 {

// Measures the loudness of one channel (EBU R128, with libebur128) and gives the gain that
// brings it to the common target, so that announcements play equally loud.
class Loudness {
public:
    // Speech through a loudspeaker: louder than broadcast's -23 LUFS, as spoken-word media are.
    static constexpr double TargetLufs = -16.0;
    // The gain never lifts the loudest sample above this, so levelling never clips.
    static constexpr double PeakCeilingDb = -1.0;

    explicit Loudness(int sampleRate);
    ~Loudness();
    Loudness(const Loudness&) = delete;
    Loudness& operator=(const Loudness&) = delete;

    void Add(const std::vector<std::int16_t>& samples);
    // The factor to multiply the samples by; 1 for silence or a sound too short to measure.
    double Gain() const;

private:
    struct Meter;
    std::unique_ptr<Meter> meter_;
};

// Multiplies the samples by gain, saturating at the 16-bit limits.
void ApplyGain(std::vector<std::int16_t>& samples, double gain);

} // namespace kr471
