/*
 * Turns the document's unsaved work into setting file bytes and asks the store to write or remove
 * them, on each timer tick or on request. ours_ marks the stored copy as this keeper's to remove,
 * and written_ holds the bytes last asked for; Update changes both together with its requests.
 */
#include "shell/recovery_keeper.h"

#include "data/document.h"
#include "data/fixed_texts.h"
#include "data/setting_writer.h"
#include "platform/recovery_store.h"

namespace kr471 {

namespace {

constexpr int DefaultIntervalMs = 60 * 1000;

} // namespace

QByteArray RecoveryCopyBytes(const Document& doc, const std::optional<QString>& typedExplanation) {
    // The writer writes the applied copy: a scratch document whose applied copy is the work.
    Document copy(doc.ProgramFolder());
    // The working copy goes where the writer looks, so edits not applied are included and doc
    // itself stays unchanged.
    copy.CurrentSetting = doc.WorkSetting;
    if (typedExplanation)
        copy.CurrentSetting.Project.Explanation = *typedExplanation;
    copy.SentenceFolder = doc.SentenceFolder;
    copy.SetSurveillanceOn(doc.SurveillanceOn());
    return WriteSettingLines(copy);
}

RecoveryKeeper::RecoveryKeeper(Document& doc, RecoveryStore& store, TypedText typedExplanation,
                               QObject* parent)
    : QObject(parent), doc_(doc), store_(store), typedExplanation_(std::move(typedExplanation)) {
    timer_.setObjectName(QStringLiteral("timRecovery"));
    connect(&timer_, &QTimer::timeout, this, &RecoveryKeeper::Update);
}

int RecoveryKeeper::IntervalMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KR471_RECOVERY_INTERVAL_MS", &ok);
    // "250" gives 250; unset, "abc", "0" and "-5" all give 60000.
    return ok && ms > 0 ? ms : DefaultIntervalMs;
}

void RecoveryKeeper::Start(int intervalMs) {
    timer_.start(intervalMs);
}

bool RecoveryKeeper::Unsaved() const {
    if (!doc_.EditsEqual(SecAll) || !doc_.SnapshotEqual())
        return true;
    // Text still in the box has not reached WorkSetting, so the comparisons above miss it.
    const std::optional<QString> typed = Typed();
    return typed && *typed != doc_.WorkSetting.Project.Explanation;
}

void RecoveryKeeper::Update() {
    if (!Unsaved()) {
        if (ours_)
            store_.Remove();
        // With both reset, the next unsaved work is written even if its bytes match an earlier
        // copy.
        ours_ = false;
        written_.clear();
        return;
    }
    QByteArray bytes = RecoveryCopyBytes(doc_, Typed());
    // The same bytes again only where the last write failed (the disk may have room now).
    if (ours_ && bytes == written_ && !store_.LastFailed())
        return;
    // Without a real file the origin is empty, and a later offer speaks of a project never saved.
    const bool named = doc_.EditorOpen && !doc_.SettingFilePath.isEmpty() &&
                       doc_.SettingFilePath != NewFileMarker();
    written_ = bytes;
    ours_ = true;
    store_.Write(std::move(bytes), named ? doc_.SettingFilePath : QString());
}

std::optional<QString> RecoveryKeeper::Typed() const {
    return typedExplanation_ ? typedExplanation_() : std::nullopt;
}

FsResult RecoveryKeeper::UpdateNow() {
    Update();
    return store_.Finish();
}

} // namespace kr471
