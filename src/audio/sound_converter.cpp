/*
 * Turns a recording into an MPEG-1 Layer II file in one or two runs of the same decoder.
 * ConvertSound checks the options and the source, lets Pass measure the loudness first when
 * levelling is asked for, then runs it to scale, encode and write in chunks. Pass holds the checks
 * on length, damage and stop requests, so both runs refuse the same things. The file gets its name
 * last, through FreeName and Commit.
 */
#include "audio/sound_converter.h"

#include "audio/card_file_name.h"
#include "audio/sound_codecs.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/job.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace kr471 {

namespace {

// Encoded bytes are written in pieces of about this size.
constexpr qsizetype WriteChunk = 256 * 1024;

// Hours, minutes and seconds with the fraction dropped: 3725.9 gives "1:02:05".
QString Clock(double seconds) {
    const qint64 s = qint64(seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QChar(u'0'))
        .arg(s % 60, 2, 10, QChar(u'0'));
}

QString MostText(const ConvertOptions& options) {
    return QStringLiteral("a sentence may last at most %1 minutes").arg(options.MaxSeconds / 60);
}

// One run of the sound through the decoder: calls use for every chunk, keeps track of length
// and progress. "" when the whole sound went through, else why not; a stop is told apart by
// the flag.
struct Pass {
    SoundDecoder& decoder;
    const QString& source;
    const ConvertOptions& options;
    JobProgress& progress;
    qint64 before = 0; // progress units of earlier passes
    qint64 size = 0;   // the source's bytes
    // A stop also makes Run return "", so the caller must look here before it reads that as
    // success.
    bool stopped = false;

    template <typename Use> QString Run(Use&& use) {
        if (QString refused = decoder.Open(source, options.SampleRate); !refused.isEmpty())
            return refused;
        if (decoder.StatedSeconds() > options.MaxSeconds)
            return QStringLiteral("it lasts %1; ").arg(Clock(decoder.StatedSeconds())) +
                   MostText(options);
        // The header may say less than the file holds: what is decoded counts.
        const qint64 most = qint64(options.MaxSeconds) * options.SampleRate;
        // Samples after mixing down to one channel, so dividing by SampleRate gives seconds.
        qint64 count = 0;
        std::vector<std::int16_t> chunk;
        for (;;) {
            if (progress.StopWanted()) {
                stopped = true;
                return {};
            }
            chunk.clear();
            // The last Read may append samples and still return false, so more is looked at only
            // after the chunk is used.
            const bool more = decoder.Read(chunk);
            // Asked before the chunk is used, so that samples read along with an error are not
            // passed on.
            if (!decoder.Error().isEmpty())
                return decoder.Error();
            count += qint64(chunk.size());
            if (count > most)
                return QStringLiteral("it lasts more than %1; ").arg(Clock(options.MaxSeconds)) +
                       MostText(options);
            if (!chunk.empty())
                if (QString failed = use(chunk); !failed.isEmpty())
                    return failed;
            progress.Advance(before + decoder.BytesRead());
            if (!more)
                break;
        }
        // Brings the progress to the end of this pass even when the decoder counted fewer bytes
        // than the file has.
        progress.Advance(before + size);
        if (count == 0)
            return decoder.DamagedPackets() > 0
                       ? QStringLiteral("its sound is damaged and cannot be decoded")
                       : QStringLiteral("it holds no sound");
        const double stated = decoder.StatedSeconds();
        const double got = double(count) / options.SampleRate;
        // Leaves a twentieth plus 0.1 s of slack: with 10 s stated the limit is 9.4 s, so 9.5 s
        // passes and 9.3 s is refused. A file that states no length skips the check.
        if (stated > 0 && got < stated * 0.95 - 0.1)
            return QStringLiteral("the file is truncated or damaged: its sound ends after %1 of "
                                  "its %2 seconds")
                .arg(got, 0, 'f', 1)
                .arg(stated, 0, 'f', 1);
        return {};
    }
};

// The name the made file gets: free in the folder (whatever its letter case) and for taken.
FsValue<QString> FreeName(const FileSystem& fs, const QString& source, const QString& folder,
                          const NameTaken& taken) {
    const FsValue<QStringList> there = fs.ListFiles(folder, QStringLiteral("*"));
    if (!there)
        return FsValue<QString>::Failed(there.ErrorText);
    return FsValue<QString>::Done(CardFileName(source, [&](const QString& name) {
        return there.Value.contains(name, Qt::CaseInsensitive) || (taken && taken(name));
    }));
}

} // namespace

// Must match the passes ConvertSound makes: 1000 bytes count 2000 with levelling and 1000 without.
qint64 ConvertUnits(qint64 size, const ConvertOptions& options) {
    return size * (options.Level ? 2 : 1);
}

QString ConvertFailureText(const QString& source, const QString& reason) {
    return FileNamePart(source) + QStringLiteral(": ") + reason;
}

// Rounded as long and clamped before narrowing, since a plain cast would wrap: 20000 at gain 2
// becomes 32767, not -25536.
void ApplyGain(std::vector<std::int16_t>& samples, double gain) {
    for (std::int16_t& s : samples)
        s = std::int16_t(std::clamp(std::lround(s * gain), -32768L, 32767L));
}

ConvertResult ConvertSound(FileSystem& fs, const QString& source, const QString& targetFolder,
                           const ConvertOptions& options, JobProgress& progress,
                           const NameTaken& taken) {
    ConvertResult result;
    auto fail = [&](const QString& reason) {
        result.Error = ConvertFailureText(source, reason);
        return result;
    };
    auto stopped = [&] {
        result.Cancelled = true;
        return result;
    };
    // The option checks come first, before the source is looked at or the sound module loaded.
    if (!AllowedBitRates().contains(options.BitRate))
        return fail(QStringLiteral("the unit plays 64, 96, 128 or 192 kbit/s, not %1")
                        .arg(options.BitRate));
    if (!AllowedSampleRates().contains(options.SampleRate))
        return fail(
            QStringLiteral("the unit plays 44100 or 32000 Hz, not %1").arg(options.SampleRate));
    // A folder, a pipe or a device is refused before FFmpeg opens it (a pipe could block).
    const FsValue<qint64> size = fs.FileSize(source);
    if (!size)
        return fail(size.ErrorText);
    QString error;
    SoundCodecs* codecs = LoadSoundCodecs(&error);
    if (!codecs)
        return fail(error);
    const std::unique_ptr<SoundDecoder> decoder = codecs->NewDecoder();

    Pass pass{*decoder, source, options, progress, 0, size.Value};
    double gain = 1.0;
    if (options.Level) {
        const std::unique_ptr<LoudnessMeter> loudness =
            codecs->NewLoudnessMeter(options.SampleRate);
        const QString failed = pass.Run([&](const std::vector<std::int16_t>& chunk) {
            loudness->Add(chunk);
            return QString();
        });
        if (pass.stopped)
            return stopped();
        if (!failed.isEmpty())
            return fail(failed);
        gain = loudness->Gain();
        // The second pass counts on from here: for 1000 bytes it reports 1000 to 2000.
        pass.before = size.Value;
    }

    const auto writeFailure = [&](const QString& why) {
        return QStringLiteral("cannot write into %1: %2")
            .arg(QDir::toNativeSeparators(targetFolder), why);
    };
    const auto cannotWrite = [&](const QString& why) { return fail(writeFailure(why)); };
    // Comes after the measuring pass, so with levelling on, a source which that pass refuses
    // creates no folder.
    if (const FsResult made = fs.CreateFolder(targetFolder); !made)
        return cannotWrite(made.ErrorText);
    FsValue<std::unique_ptr<FileWriter>> file = fs.CreateFileIn(targetFolder);
    if (!file)
        return cannotWrite(file.ErrorText);
    const std::unique_ptr<SoundEncoder> encoder = codecs->NewEncoder();
    if (QString failed = encoder->Open(options.SampleRate, options.BitRate); !failed.isEmpty())
        return fail(failed);
    QByteArray bytes;
    // Holds bytes back until 256 KiB have gathered; all forces out the rest at the end. The buffer
    // is emptied even when the write failed, as that ends the conversion.
    auto write = [&](bool all) {
        if (bytes.size() < WriteChunk && !all)
            return QString();
        const FsResult written = file.Value->Write(bytes);
        bytes.clear();
        return written ? QString() : writeFailure(written.ErrorText);
    };
    // The second decoding, or the only one without levelling. Samples are scaled in place before
    // they are encoded, and a reason returned by the encoder or by write ends the run.
    QString failed = pass.Run([&](std::vector<std::int16_t>& chunk) {
        if (gain != 1.0)
            ApplyGain(chunk, gain);
        if (QString refused = encoder->Add(chunk.data(), chunk.size(), bytes); !refused.isEmpty())
            return refused;
        return write(false);
    });
    if (pass.stopped)
        return stopped();
    // Finish comes before the last write because it appends the final bytes to the buffer; an
    // earlier failure skips both.
    if (failed.isEmpty())
        failed = encoder->Finish(bytes);
    if (failed.isEmpty())
        failed = write(true);
    if (!failed.isEmpty())
        return fail(failed);

    // The name is chosen at the end, so that a file made meanwhile in the folder is not lost;
    // one made between the choice and the rename makes the rename fail, and another is chosen.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const FsValue<QString> name = FreeName(fs, source, targetFolder, taken);
        if (!name)
            return cannotWrite(name.ErrorText);
        const FsResult named = file.Value->Commit(name.Value);
        if (named) {
            result.Name = name.Value;
            result.Path = JoinPath(targetFolder, name.Value);
            return result;
        }
        // Tells why the rename failed: if the same name is still free, no other file took it, so
        // another try would not help and the rename's own error is shown. A different name means
        // the first was taken, and the loop goes round again, three times at most.
        const FsValue<QString> again = FreeName(fs, source, targetFolder, taken);
        if (!again || again.Value == name.Value)
            return cannotWrite(named.ErrorText);
    }
    return cannotWrite(QStringLiteral("no free name"));
}

} // namespace kr471
