#pragma once

#include "card/volume_format.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QVariantMap>
#include <functional>

namespace kr471 {

inline const char* const UdisksService = "org.freedesktop.UDisks2";

// The format as desktops do it: the UDisks2 service unmounts, formats and mounts the card for
// the user, asking polkit where it must; no root needed. A volume the service does not know (an
// image behind FUSE), or no service on the bus, answers NotManaged with nothing touched.
class UdisksFormat : public VolumeFormat {
    Q_OBJECT
public:
    // bus: the system bus, or a private one in tests. Each call may take up to callTimeoutMs
    // (the whole format is watched by the caller's own time limit as well).
    explicit UdisksFormat(QDBusConnection bus, int callTimeoutMs = 24 * 60 * 60 * 1000,
                          QObject* parent = nullptr);

    void Start(const FormatTarget& target, const QString& label) override;
    // The answer to the call under way then mounts the card again if it was taken off.
    void Abandon() override;

    // The options of the Format call: the label, and FAT16 asked for where the service passes
    // arguments on to mkfs (it chooses FAT12 for the smallest cards otherwise).
    static QVariantMap FormatOptions(const QString& label);

private:
    using Reply = std::function<void(const QDBusMessage& reply)>;
    void Call(const QString& path, const QString& interface, const QString& method,
              const QVariantList& args, Reply then, bool notManagedOnError = false);
    QDBusMessage Message(const QString& path, const QString& interface, const QString& method,
                         const QVariantList& args) const;
    void MountAgain();
    void Fail(const QString& what, const QString& error);

    QDBusConnection bus_;
    int callTimeoutMs_;
    QString object_;
    QString label_;
    bool active_ = false;
    bool abandoned_ = false; // the time ran out with a call under way
    bool unmounted_ = false; // the service took the card off for this format
};

} // namespace kr471
