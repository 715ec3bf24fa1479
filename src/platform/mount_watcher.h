#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace kr471 {

// Reports volumes that appear in or disappear from the mount table. The kernel marks
// /proc/self/mountinfo with an exception condition on every change; changes are gathered for a
// short while so that a burst of mounts is read once.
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
    void Rescan();
    QHash<QString, QString> ReadMounts() const; // mount id -> mount point

    QString path_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settle_;
    QHash<QString, QString> mounts_;
};

} // namespace kr471
