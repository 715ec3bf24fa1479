#pragma once

#include "card/volume_format.h"

#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>
#include <functional>
#include <memory>

namespace kr471 {

// The format without a disk service: unmount, mkfs.fat on the volume's source (the block device
// or the image file behind a FUSE mount) and mount it again as it was mounted. Each command gets
// an argument list; nothing goes through a shell.
class MkfsFormat : public VolumeFormat {
    Q_OBJECT
public:
    // The programs run; tests put recorders in their place.
    struct Programs {
        QString mkfs = QStringLiteral("mkfs.fat");
        QString fusefat = QStringLiteral("fusefat");
        QString fusermount = QStringLiteral("fusermount3");
        QString umount = QStringLiteral("umount");
        QString mount = QStringLiteral("mount");
    };

    explicit MkfsFormat(QObject* parent = nullptr);
    MkfsFormat(Programs programs, QString mountInfo, QObject* parent = nullptr);
    ~MkfsFormat() override;

    // A busy volume (something looking at it just then) is unmounted again this many times.
    static constexpr int UnmountRetries = 8;
    static constexpr int RetryPauseMs = 250;

    // How long the image may stay open after the unmount, and the mount take to show.
    static constexpr int WaitLimitMs = 10000;
    void SetWaitLimit(int ms) { waitLimitMs_ = ms; }

    void Start(const FormatTarget& target, const QString& label) override;
    // Mounts the card again where it was unmounted and the format had not yet ended.
    void Abandon() override;

    // The command lines the volume gets, in order: program and arguments.
    static QStringList UnmountCommand(const Programs& programs, const FormatTarget& target);
    static QStringList MkfsCommand(const Programs& programs, const FormatTarget& target,
                                   const QString& label);
    static QStringList MountCommand(const Programs& programs, const FormatTarget& target);

private:
    void Run(const QStringList& command, std::function<void()> next, int retries = 0);
    // Checks ready() every PollIntervalMs; next() once it holds, a failure of step with why()
    // when it has not within the wait limit.
    void WaitUntil(std::function<bool()> ready, std::function<QString()> why, const QString& step,
                   std::function<void()> next);
    void Poll();
    bool Mounted() const;
    // Some process has the file open.
    static bool HeldOpen(const QString& path);
    void Fail(const QString& what, const QString& detail);

    Programs programs_;
    QString mountInfo_;
    FormatTarget target_;
    QString label_;
    QPointer<QProcess> process_;
    std::unique_ptr<QTemporaryFile> output_;
    static constexpr int PollIntervalMs = 100;
    int waitLimitMs_ = WaitLimitMs;
    QTimer poll_;
    int pollsLeft_ = 0;
    std::function<bool()> pollReady_;
    std::function<QString()> pollWhy_;
    QString pollStep_;
    std::function<void()> pollNext_;
    bool active_ = false;
    bool unmounted_ = false; // the card is off the mount table
    bool mounting_ = false;  // the mount command has been started
};

} // namespace kr471
