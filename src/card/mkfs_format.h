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

    void Start(const FormatTarget& target, const QString& label) override;
    void Abandon() override;

    // The command lines the volume gets, in order: program and arguments.
    static QStringList UnmountCommand(const Programs& programs, const FormatTarget& target);
    static QStringList MkfsCommand(const Programs& programs, const FormatTarget& target,
                                   const QString& label);
    static QStringList MountCommand(const Programs& programs, const FormatTarget& target);

private:
    void Run(const QStringList& command, std::function<void()> next);
    void WaitForMount();
    void Fail(const QString& what, const QString& detail);

    Programs programs_;
    QString mountInfo_;
    FormatTarget target_;
    QString label_;
    QPointer<QProcess> process_;
    std::unique_ptr<QTemporaryFile> output_;
    QTimer mountPoll_;
    int pollsLeft_ = 0;
    bool active_ = false;
};

} // namespace kr471
