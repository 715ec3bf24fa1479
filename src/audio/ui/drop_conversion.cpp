#include "audio/ui/drop_conversion.h"

#include "audio/card_sound_check.h"
#include "audio/ui/conversion_run.h"
#include "platform/file_names.h"
#include "platform/prompter.h"

namespace kr471 {

QString ConvertQuestionText(const QString& path, const QString& refusal) {
    return FileNamePart(path) + QStringLiteral(" is not a sound file the unit plays (") + refusal +
           QStringLiteral(").\r\nConvert it into one?");
}

DropChoice OfferConversion(QWidget* parent, Prompter& prompter, const QString& path,
                           const QString& folder,
                           const std::function<bool(const QString&)>& taken) {
    const QString refusal = CardSoundRefusal(path);
    if (refusal.isEmpty())
        return {};
    const PromptAnswer answer =
        prompter.Ask(PromptId::ConvertDropped, ConvertQuestionText(path, refusal),
                     PromptButtons::YesNo, PromptIcon::Question);
    if (answer != PromptAnswer::Yes)
        return {};
    const std::vector<ConvertResult> results =
        ConvertWithProgress(parent, {path}, folder, ConvertOptions{}, taken);
    if (results.empty())
        return {DropChoice::Nothing, {}};
    if (!results.front().Made()) {
        prompter.Message(results.front().Error, PromptIcon::Information);
        return {DropChoice::Nothing, {}};
    }
    return {DropChoice::Converted, results.front().Path};
}

} // namespace kr471
