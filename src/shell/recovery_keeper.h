#pragma once

#include "platform/file_system.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace kr471 {

class Document;
class RecoveryStore;

// What the recovery copy holds: the setting file Save would write, made of the working copy
// (edits not applied included) and, where the explanation box is open, of what it holds.
// typedExplanation: none where no box is open.
QByteArray RecoveryCopyBytes(const Document& doc, const std::optional<QString>& typedExplanation);

// Keeps the recovery copy in step with the open project: written while the project holds work
// not saved, at each interval and when asked, and removed once it holds none (after a save, a
// project closed without saving, a clean exit). A copy left by an earlier run is never touched:
// only one this keeper wrote is replaced or removed.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // What the project editor's explanation box holds; none while no editor is open.
    using TypedText = std::function<std::optional<QString>()>;
    RecoveryKeeper(Document& doc, RecoveryStore& store, TypedText typedExplanation,
                   QObject* parent = nullptr);

    // KR471_RECOVERY_INTERVAL_MS where it holds a number of milliseconds, else a minute.
    static int IntervalMs();
    void Start(int intervalMs);

    // Edits not applied, applied data not saved, or explanation text not yet stored.
    bool Unsaved() const;
    // Asks the store for what the project needs now; returns at once.
    void Update();
    // The same, waiting until the copy is on the disk: for an end that cannot wait.
    FsResult UpdateNow();
    // A copy from an earlier run that this keeper now answers for (restored, so written again).
    void Adopt() { ours_ = true; }

private:
    std::optional<QString> Typed() const;

    Document& doc_;
    RecoveryStore& store_;
    TypedText typedExplanation_;
    QTimer timer_;
    bool ours_ = false;
    QByteArray written_; // the bytes last asked for, so an unchanged project is not written again
};

} // namespace kr471
