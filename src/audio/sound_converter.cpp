/*
 * Converts one sound file into a mono Layer II file in the target folder. ConvertSound checks the
 * options, runs the sound through once to measure it if levelling is wanted, then runs it through
 * to apply the gain, encode and write a temporary file, which gets its card name only when
 * complete. Pass drives both runs, so length limit, cancelling and progress work alike in each.
 * Reasons for failure travel as strings, empty meaning success.
 */
#include "audio/sound_converter.h"

#include "audio/card_file_name.h"
#include "audio/loudness.h"
#include "audio/mp2_encoder.h"
#include "audio/sound_reader.h"
#include "platform/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cmath>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace kr471 {

namespace {

// Encoded bytes are written in pieces of about this size.
constexpr qsizetype WriteChunk = 256 * 1024;

// Fractions of a second are dropped: 3725.9 gives 1:02:05.
QString Clock(double seconds) {
    const qint64 s = qint64(seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QChar(u'0'))
        .arg(s % 60, 2, 10, QChar(u'0'));
}

QString TooLong(double seconds) {
    return QStringLiteral("it lasts %1; a sentence may last at most %2 minutes")
        .arg(Clock(seconds))
        .arg(MaxSoundSeconds / 60);
}

// Letter case is ignored, so an existing welcomem.mp2 also blocks WELCOMEM.MP2; hidden and system
// entries count as well.
bool InFolder(const QString& folder, const QString& name) {
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return all.contains(name, Qt::CaseInsensitive);
}

// One run of the sound through: calls use for every chunk, keeps track of length and progress.
// "" when the whole sound went through, else why not; "cancel" is told apart by the flag.
struct Pass {
    // These refer to the arguments of ConvertSound, so a Pass must not outlive that call.
    const QString& source;
    const ConvertOptions& options;
    const ConvertControl& control;
    qint64 before = 0; // progress units of earlier passes
    qint64 total = 0;
    bool cancelled = false;

    template <typename Use> QString Run(Use&& use) {
        SoundReader reader;
        if (QString refused = reader.Open(source, options.SampleRate); !refused.isEmpty())
            return refused;
        // A stated length over the limit is refused before any decoding; the running count below
        // catches a sound that states no length or too short a one.
        if (reader.StatedSeconds() > MaxSoundSeconds)
            return TooLong(reader.StatedSeconds());
        const qint64 most = qint64(MaxSoundSeconds) * options.SampleRate;
        qint64 count = 0;
        std::vector<std::int16_t> chunk;
        for (;;) {
            if (control.Cancelled && control.Cancelled()) {
                cancelled = true;
                return {};
            }
            chunk.clear();
            const bool more = reader.Read(chunk);
            if (!reader.Error().isEmpty())
                return reader.Error();
            count += qint64(chunk.size());
            if (count > most)
                return TooLong(double(count) / options.SampleRate);
            if (!chunk.empty())
                if (QString failed = use(chunk); !failed.isEmpty())
                    return failed;
            if (control.Moved)
                control.Moved(before + reader.BytesRead(), total);
            // The end is acted on only here, after the chunk was used, so samples delivered by the
            // last read are not lost.
            if (!more)
                break;
        }
        if (control.Moved)
            control.Moved(before + reader.FileSize(), total);
        if (count == 0)
            return reader.DamagedPackets() > 0
                       ? QStringLiteral("its sound is damaged and cannot be decoded")
                       : QStringLiteral("it holds no sound");
        const double stated = reader.StatedSeconds();
        const double got = double(count) / options.SampleRate;
        // The tolerance is five per cent and a tenth of a second: a stated 60 seconds needs at
        // least 56.9. Without a stated length there is nothing to compare.
        if (stated > 0 && got < stated * 0.95 - 0.1)
            return QStringLiteral("the file is truncated or damaged: its sound ends after %1 of "
                                  "its %2 seconds")
                .arg(got, 0, 'f', 1)
                .arg(stated, 0, 'f', 1);
        return {};
    }
};

} // namespace

QString ConvertFailureText(const QString& source, const QString& reason) {
    return FileNamePart(source) + QStringLiteral(": ") + reason;
}

ConvertResult ConvertSound(const QString& source, const QString& targetFolder,
                           const ConvertOptions& options, const ConvertControl& control) {
    ConvertResult result;
    auto fail = [&](const QString& reason) {
        result.Error = ConvertFailureText(source, reason);
        return result;
    };
    if (!AllowedBitRates().contains(options.BitRate))
        return fail(QStringLiteral("the unit plays 64, 96, 128 or 192 kbit/s, not %1")
                        .arg(options.BitRate));
    if (!AllowedSampleRates().contains(options.SampleRate))
        return fail(
            QStringLiteral("the unit plays 44100 or 32000 Hz, not %1").arg(options.SampleRate));
    av_log_set_level(AV_LOG_QUIET);

    const qint64 size = QFileInfo(source).size();
    // Levelling reads the file twice, so the total doubles and the second pass counts on from one
    // file size; progress does not fall back to zero.
    Pass pass{source, options, control, 0, size * (options.Level ? 2 : 1)};
    double gain = 1.0;
    // The gain depends on the whole sound, so it must be known before the first sample is encoded.
    // That takes a pass of its own.
    if (options.Level) {
        Loudness loudness(options.SampleRate);
        const QString failed = pass.Run([&](const std::vector<std::int16_t>& chunk) {
            loudness.Add(chunk);
            return QString();
        });
        if (pass.cancelled) {
            result.Cancelled = true;
            return result;
        }
        if (!failed.isEmpty())
            return fail(failed);
        gain = loudness.Gain();
        pass.before = size;
    }

    QDir().mkpath(targetFolder);
    // The temporary file lies in the target folder itself, so the final rename stays within one
    // file system. Until auto-removal is switched off, each early return deletes it.
    QTemporaryFile temp(JoinPath(targetFolder, QStringLiteral(".kr471-convert-XXXXXX.part")));
    const auto cannotWrite = [&] {
        return QStringLiteral("cannot write into %1: %2")
            .arg(QDir::toNativeSeparators(targetFolder), temp.errorString());
    };
    if (!temp.open())
        return fail(cannotWrite());
    Mp2Encoder encoder;
    if (QString failed = encoder.Open(options.SampleRate, options.BitRate); !failed.isEmpty())
        return fail(failed);
    QByteArray bytes;
    auto write = [&](bool all) {
        // Smaller amounts stay in bytes for a later call: at 64 kbit/s a piece fills after about
        // 33 seconds of sound. Passing true writes whatever is left.
        if (bytes.size() < WriteChunk && !all)
            return QString();
        if (temp.write(bytes) != bytes.size())
            return cannotWrite();
        bytes.clear();
        return QString();
    };
    QString failed = pass.Run([&](std::vector<std::int16_t>& chunk) {
        if (gain != 1.0)
            ApplyGain(chunk, gain);
        if (QString refused = encoder.Add(chunk.data(), chunk.size(), bytes); !refused.isEmpty())
            return refused;
        return write(false);
    });
    // Run returns an empty string when cancelled, as it does on success, so the flag must be
    // tested first; otherwise a partial sound would be finished and named.
    if (pass.cancelled) {
        result.Cancelled = true;
        return result;
    }
    if (failed.isEmpty())
        failed = encoder.Finish(bytes);
    if (failed.isEmpty())
        failed = write(true);
    // Flushing hands Qt's buffer to the system and fsync pushes it to the disk, both before the
    // rename, so that the final name is not given to data still unwritten.
    if (failed.isEmpty() && (!temp.flush() || ::fsync(temp.handle()) != 0))
        failed = cannotWrite();
    if (!failed.isEmpty())
        return fail(failed);

    // The name is chosen at the end, so that a file made meanwhile in the folder is not lost.
    const auto taken = [&](const QString& name) {
        return InFolder(targetFolder, name) || (control.Taken && control.Taken(name));
    };
    // Qt's rename does not replace an existing file. If the name is taken between the check and
    // the rename, the next attempt looks for another one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString name = CardFileName(source, taken);
        const QString path = JoinPath(targetFolder, name);
        if (temp.rename(path)) {
            // The object follows the file to its new name and would delete the finished sound when
            // it goes out of scope.
            temp.setAutoRemove(false);
            // Temporary files are created readable by their owner only.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther);
            result.Name = name;
            result.Path = path;
            return result;
        }
    }
    return fail(cannotWrite());
}

} // namespace kr471
