/*
 * Gathers the loudness and sample peak of one channel and turns both into a single gain factor.
 * Add feeds the state inside Meter, and Gain reads what has been gathered so far. Without a state
 * Add does nothing and Gain answers 1.
 */
#include "audio/codecs/loudness.h"

#include <algorithm>
#include <cmath>
#include <ebur128.h>

namespace kr471 {

// libebur128's state is an unnamed struct: it cannot be declared ahead in the header.
struct Loudness::Meter {
    ebur128_state* state;
    explicit Meter(int sampleRate)
        : state(ebur128_init(1, unsigned(sampleRate), EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK)) {}
    ~Meter() {
        if (state)
            ebur128_destroy(&state);
    }
};

Loudness::Loudness(int sampleRate) : meter_(std::make_unique<Meter>(sampleRate)) {}

// Defined here because deleting meter_ needs the complete Meter.
Loudness::~Loudness() = default;

void Loudness::Add(const std::vector<std::int16_t>& samples) {
    if (meter_->state && !samples.empty())
        ebur128_add_frames_short(meter_->state, samples.data(), samples.size());
}

double Loudness::Gain() const {
    double lufs = 0;
    double peak = 0;
    ebur128_state* state = meter_->state;
    if (!state || ebur128_loudness_global(state, &lufs) != EBUR128_SUCCESS ||
        ebur128_sample_peak(state, 0, &peak) != EBUR128_SUCCESS)
        return 1.0;
    // Silence measures as minus infinity, which would make the factor infinite.
    if (!std::isfinite(lufs) || peak <= 0)
        return 1.0;
    const double toTarget = std::pow(10.0, (TargetLufs - lufs) / 20.0);
    const double toCeiling = std::pow(10.0, PeakCeilingDb / 20.0) / peak;
    // The smaller factor wins. With a target of -16 and a ceiling of -1, a sound at -26 LUFS with
    // peak 0.5 would need 3.16 to reach the target, but 0.891 / 0.5 = 1.78 is returned.
    return std::min(toTarget, toCeiling);
}

} // namespace kr471
