/*
 * Fills the tool tips of the slot boxes in two passes. Update puts a placeholder on changed boxes
 * and asks the reader for the lengths; Show later writes the answer into the boxes. Both leave a
 * box alone while SlotSoundMarks has a mark on it, since the two share the box's one tool tip.
 */
#include "audio/ui/slot_length_tips.h"

#include "audio/length_reader.h"
#include "audio/program_length.h"
#include "audio/ui/slot_sound_marks.h"

#include <QLineEdit>

namespace kr471 {

namespace {

// The names travel with the tips, so that Show can record which name each tip was worked out for.
struct Answer {
    QStringList Names;
    QStringList Tips;
};

} // namespace

SlotLengthTips::SlotLengthTips(const FileSystem& fs, QObject* parent)
    : QObject(parent), lengths_(std::make_shared<SoundLengths>(fs)),
      reader_(new LengthReader(lengths_, this)) {}

SlotLengthTips::~SlotLengthTips() = default;

QString SlotLengthTips::TipText(const QString& length) {
    return QStringLiteral("Length: ") + length;
}

void SlotLengthTips::Update(int count, std::function<QLineEdit*(int)> box,
                            const std::function<QString(int)>& name, const QStringList& folders) {
    // Kept for Show, which runs after Update has returned, so whatever box refers to must still
    // exist then.
    box_ = std::move(box);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << name(i).trimmed();
    // Added slots start with an empty name, so a filled one counts as changed.
    shown_.resize(count);
    for (int i = 0; i < count; ++i)
        if (names[i] != shown_[i] && SlotSoundMarks::MarkText(box_(i)).isEmpty())
            box_(i)->setToolTip(names[i].isEmpty() ? QString() : TipText(QStringLiteral("…")));
    reader_->Ask<Answer>(
        0,
        [names, folders](const SoundLengths& lengths) {
            const SentenceFileFinder finder(lengths.Files(), folders);
            Answer answer{names, {}};
            for (const QString& n : names) {
                // Only a whole sentence file name names a file.
                if (!n.endsWith(QStringLiteral(".MP2"), Qt::CaseInsensitive)) {
                    // An empty tip keeps Tips in step with Names, which Show reads by the same
                    // index.
                    answer.Tips << QString();
                    continue;
                }
                QString why;
                const QString path = finder.Find(n, &why);
                // A file that was not found gets a length of zero with the finder's reason, so the
                // tip can say why.
                const SoundLength length =
                    path.isEmpty() ? SoundLength{0, 0, why} : lengths.Of(path);
                answer.Tips << TipText(length.Known() ? SecondsText(length.Seconds(), 3)
                                                      : QStringLiteral("? ") + length.Reason);
            }
            return answer;
        },
        [this](const Answer& answer) { Show(answer.Names, answer.Tips); });
}

void SlotLengthTips::Show(const QStringList& names, const QStringList& tips) {
    for (int i = 0; i < names.size() && i < shown_.size(); ++i) {
        QLineEdit* box = box_(i);
        // Recorded for marked boxes too. If the name has changed since the question, the next
        // Update sees the difference.
        shown_[i] = names[i];
        // The mark's reason says more than "?" would.
        if (!SlotSoundMarks::MarkText(box).isEmpty())
            continue;
        if (box->toolTip() != tips[i])
            box->setToolTip(tips[i]);
    }
}

} // namespace kr471
