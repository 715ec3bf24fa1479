/*
 * Looks up each slot's file, has CardSoundRefusal judge it and shows a refusal as a warning action
 * inside the box. The action itself holds the mark's text, so MarkText can read it back from the
 * box alone, while judged_ remembers which names need no second look.
 */
#include "audio/ui/slot_sound_marks.h"

#include "audio/card_sound_check.h"
#include "platform/file_names.h"
#include "platform/file_system.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>

namespace kr471 {

namespace {

// The object name by which Mark and MarkText find the action again among the box's children.
const char* const MarkName = "soundMark";

QString MarkTextFor(const QString& refusal) {
    return QStringLiteral("The unit does not play this file: ") + refusal;
}

// The tool tip: each reason on a line of its own, so that it stays narrow.
QString TipFor(const QString& refusal) {
    // A refusal of "A. B." becomes the lines "A" and "B." under the heading, as the split takes
    // the separator away.
    return QStringLiteral("The unit does not play this file:\n") +
           refusal.split(QStringLiteral(". ")).join(u'\n');
}

} // namespace

// The first folder that holds the name decides, even if a later one has a file the unit plays.
QString SlotSoundRefusal(const FileSystem& fs, const QString& name, const QStringList& folders,
                         const std::function<QStringList(const QString& folder)>& listing,
                         bool* found) {
    for (const QString& folder : folders) {
        const QStringList names = listing(folder);
        for (const QString& there : names)
            if (there.compare(name, Qt::CaseInsensitive) == 0) {
                if (found)
                    *found = true;
                // The path uses the name as listed, not as typed, because the file system may tell
                // letter case apart.
                return CardSoundRefusal(fs, JoinPath(folder, there));
            }
    }
    if (found)
        *found = false;
    return {};
}

void SlotSoundMarks::Update(int count, const std::function<QLineEdit*(int)>& box,
                            const std::function<QString(int)>& name, const QStringList& folders) {
    // Lives for one Update only: slots share a folder's listing, and the next call sees files that
    // have come since.
    QHash<QString, QStringList> listed;
    const auto listing = [&](const QString& folder) {
        auto it = listed.find(folder);
        if (it == listed.end())
            it = listed.insert(folder, fs_.ListFiles(folder, QStringLiteral("*.MP2")).Value);
        return *it;
    };
    for (int i = 0; i < count; ++i) {
        const QString n = name(i).trimmed();
        const auto judged = judged_.constFind(i);
        if (judged != judged_.constEnd() && *judged == n)
            continue;
        // Only a whole sentence file name names a file.
        const bool named = n.endsWith(QStringLiteral(".MP2"), Qt::CaseInsensitive);
        bool found = false;
        // A name without a file gives an empty refusal, which also removes a mark left by the
        // slot's previous name.
        Mark(box(i), named ? SlotSoundRefusal(fs_, n, folders, listing, &found) : QString());
        // A file not there yet (a name typed before its copy arrives) is looked for again.
        if (found || !named)
            judged_.insert(i, n);
        else
            judged_.remove(i);
    }
}

QString SlotSoundMarks::MarkText(const QLineEdit* box) {
    const auto* mark = box->findChild<QAction*>(QLatin1String(MarkName));
    return mark ? mark->text() : QString();
}

void SlotSoundMarks::Mark(QLineEdit* box, const QString& refusal) {
    auto* mark = box->findChild<QAction*>(QLatin1String(MarkName));
    if (refusal.isEmpty()) {
        // The tool tip is cleared only along with a mark; otherwise it belongs to someone else,
        // such as SlotLengthTips, and must stay.
        if (mark) {
            delete mark;
            box->setToolTip({});
            box->setAccessibleDescription({});
        }
        return;
    }
    const QString text = MarkTextFor(refusal);
    // An existing action is reused, so a box never gets a second icon when its refusal changes.
    if (!mark) {
        mark = box->addAction(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning),
                              QLineEdit::TrailingPosition);
        mark->setObjectName(QLatin1String(MarkName));
    }
    mark->setText(text);
    mark->setToolTip(TipFor(refusal));
    box->setToolTip(TipFor(refusal));
    box->setAccessibleDescription(text);
}

} // namespace kr471
