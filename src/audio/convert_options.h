#pragma once

#include <QList>

namespace kr471 {

// The longest sound converted. Announcements last seconds or minutes; an hour-long file is
// almost surely the wrong pick (a whole recording session), and at 192 kbit/s an hour still
// fits a 128 MB card beside other sentences.
constexpr int MaxSoundSeconds = 60 * 60;

// What a converted sentence file is made of. The unit plays MPEG-1 Layer II, one channel, at
// these sampling frequencies and bit rates only.
struct ConvertOptions {
    int BitRate = 64;       // kbit/s
    int SampleRate = 44100; // Hz
    bool Level = false;     // bring the loudness to the common target first
    // Longer sounds are refused, by the length the file states and by the length decoded.
    int MaxSeconds = MaxSoundSeconds;
};

inline const QList<int>& AllowedBitRates() {
    static const QList<int> rates{64, 96, 128, 192};
    return rates;
}

inline const QList<int>& AllowedSampleRates() {
    static const QList<int> rates{44100, 32000};
    return rates;
}

} // namespace kr471
