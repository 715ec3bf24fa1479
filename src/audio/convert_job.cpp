/*
 * Converts a list of sound files in order and reports progress in units worked out beforehand. Run
 * first adds up the units of the sources, then converts one file at a time and keeps its result,
 * until the list ends or a stop is asked for.
 */
#include "audio/convert_job.h"

#include "platform/file_names.h"
#include "platform/file_system.h"

namespace kr471 {

ConvertJob::ConvertJob(FileSystem& fs, QStringList sources, QString folder, ConvertOptions options,
                       NameTaken taken)
    : fs_(fs), sources_(std::move(sources)), folder_(std::move(folder)), options_(options),
      taken_(std::move(taken)) {}

QString ConvertJob::Title() const {
    return QStringLiteral("Converting sound files");
}

void ConvertJob::Run(JobProgress& progress, Prompter&) {
    results_.clear();
    // A file whose size cannot be read counts nothing: its conversion fails at once.
    std::vector<qint64> units;
    qint64 total = 0;
    for (const QString& source : sources_) {
        const FsValue<qint64> size = fs_.FileSize(source);
        units.push_back(size ? ConvertUnits(size.Value, options_) : 0);
        total += units.back();
    }
    progress.Begin(int(sources_.size()), total);
    for (qsizetype i = 0; i < sources_.size(); ++i) {
        if (progress.StopWanted())
            return;
        progress.StartFile(FileNamePart(sources_[i]));
        ConvertResult result = ConvertSound(fs_, sources_[i], folder_, options_, progress, taken_);
        // A cancelled file leaves no result, so results_ can be shorter than sources_, but its
        // entries still match the first sources in order.
        if (result.Cancelled)
            return;
        results_.push_back(std::move(result));
        // The same number that went into total, so the finished files add up to it.
        progress.FinishFile(units[std::size_t(i)]);
    }
}

} // namespace kr471
