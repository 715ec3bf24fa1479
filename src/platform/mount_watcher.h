#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace kr471 {

// Reports volumes that appear in or disappear from the mount table. The kernel marks
// /proc/self/mountinfo with an exception condition on every change; the table is read at once,
// and what changed is told after a short quiet while, so that a burst of mounts is told together.
// A table that never keeps quiet (containers, automounters) is told at the latest after twice
// that while.
class MountWatcher : public QObject {
    Q_OBJECT
public:
    explicit MountWatcher(QObject* parent = nullptr);
    MountWatcher(const QString& mountInfoPath, int settleMs, QObject* parent = nullptr);
    ~MountWatcher() override;

    // False when the mount table cannot be opened; no signals come then.
    bool IsWatching() const { return fd_ >= 0; }

signals:
    // One signal per mount point; a volume replaced at the same mount point gives both.
    void DeviceArrived(const QString& mountPoint);
    void DeviceRemoved(const QString& mountPoint);

private:
    void Changed();
    void Report();
    // A key for each mount -> its mount point. The kernel hands out mount ids again, so the key
    // also holds the device and the source.
    QHash<QString, QString> ReadMounts() const;

    QString path_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settle_;
    QTimer deadline_; // started by the first change that waits, not restarted
    QHash<QString, QString> mounts_;
    // Changes seen since the last report, in the order they happened; true = arrived.
    QList<std::pair<bool, QString>> pending_;
};

} // namespace kr471
