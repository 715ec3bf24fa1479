#pragma once

#include "card/volume_format.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace kr471 {

inline const char* const UdisksService = "org.freedesktop.UDisks2";

// The format as desktops do it: the UDisks2 service unmounts, formats and mounts the card for
// the user, asking polkit where it must; no root needed. A volume the service does not know (an
// image behind FUSE), or no service on the bus, answers NotManaged with nothing touched.
class UdisksFormat : public VolumeFormat {
public:
    // bus answers the system bus, or a private one in tests; it is asked only when a card is
    // formatted. Each call may take up to callTimeoutMs; the format's waits end it sooner.
    explicit UdisksFormat(std::function<QDBusConnection()> bus,
                          int callTimeoutMs = 24 * 60 * 60 * 1000);

    FormatOutcome Format(const FormatTarget& target, const QString& label,
                         const FormatWaits& waits) override;

    // The options of the Format call: the label, and FAT16 asked for where the service passes
    // arguments on to mkfs (it chooses FAT12 for the smallest cards otherwise).
    static QVariantMap FormatOptions(const QString& label);

private:
    QDBusMessage Message(const QString& path, const QString& interface, const QString& method,
                         const QVariantList& args) const;
    // The answer; nullopt once the waits were over first. The call is then left to its answer,
    // and afterwards (unless null) runs with it once it has come.
    std::optional<QDBusMessage>
    Call(const QDBusConnection& bus, const QDBusMessage& message, const FormatWaits& waits,
         std::function<void(const QDBusMessage& answer)> afterwards = {}) const;

    std::function<QDBusConnection()> bus_;
    int callTimeoutMs_;
};

} // namespace kr471
