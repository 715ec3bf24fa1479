/*
 * Asks the user about a dropped file the unit refuses and, on Yes, runs a conversion job for that
 * one file before it answers. The caller acts on the returned choice, and a conversion error has
 * by then been shown through the prompter.
 */
#include "audio/ui/drop_conversion.h"

#include "audio/convert_job.h"
#include "platform/file_names.h"
#include "platform/prompter.h"
#include "platform/ui/job_progress_window.h"
#include "platform/ui/job_runner.h"

namespace kr471 {

QString ConvertQuestionText(const QString& path, const QString& refusal) {
    return FileNamePart(path) + QStringLiteral(" is not a sound file the unit plays (") + refusal +
           QStringLiteral(").\r\nConvert it into one?");
}

DropChoice OfferConversion(QWidget* parent, FileSystem& fs, Prompter& prompter, const QString& path,
                           const QString& refusal, const QString& folder,
                           const std::function<bool(const QString&)>& taken) {
    // No refusal means the unit plays the file, so the default choice, AsDropped with an empty
    // Path, goes back without a question.
    if (refusal.isEmpty())
        return {};
    const PromptAnswer answer =
        prompter.Ask(PromptId::ConvertDropped, ConvertQuestionText(path, refusal),
                     PromptButtons::YesNo, PromptIcon::Question);
    if (answer != PromptAnswer::Yes)
        return {};
    // One source goes in, so only the first result matters below.
    ConvertJob job(fs, {path}, folder, ConvertOptions{}, taken);
    JobRunner runner(parent, prompter);
    runner.Run(job);
    // No result means the file was never tried, so there is no error to show.
    if (job.Results().empty())
        return {DropChoice::Nothing, {}};
    const ConvertResult& result = job.Results().front();
    if (!result.Made()) {
        prompter.Message(result.Error, PromptIcon::Information);
        return {DropChoice::Nothing, {}};
    }
    return {DropChoice::Converted, result.Path};
}

} // namespace kr471
