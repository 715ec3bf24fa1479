#include "card/udisks_format.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>

namespace kr471 {

namespace {

const QString ManagerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString ManagerInterface = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString BlockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString FilesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");

// The object paths of an "ao" answer.
QStringList ObjectPaths(const QVariant& value) {
    QStringList paths;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        QList<QDBusObjectPath> list;
        arg >> list;
        for (const QDBusObjectPath& p : list)
            paths << p.path();
    } else {
        for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(value))
            paths << p.path();
    }
    return paths;
}

} // namespace

UdisksFormat::UdisksFormat(QDBusConnection bus, int callTimeoutMs, QObject* parent)
    : VolumeFormat(parent), bus_(std::move(bus)), callTimeoutMs_(callTimeoutMs) {}

QVariantMap UdisksFormat::FormatOptions(const QString& label) {
    return {{QStringLiteral("label"), label},
            {QStringLiteral("mkfs-args"), QStringList{QStringLiteral("-F"), QStringLiteral("16")}}};
}

void UdisksFormat::Start(const FormatTarget& target, const QString& label) {
    label_ = label;
    active_ = true;
    abandoned_ = false;
    unmounted_ = false;
    if (!bus_.isConnected()) {
        active_ = false;
        emit Done({FormatOutcome::NotManaged, {}, {}});
        return;
    }
    const QVariantMap devspec{{QStringLiteral("path"), target.drive.source}};
    Call(
        ManagerPath, ManagerInterface, QStringLiteral("ResolveDevice"), {devspec, QVariantMap()},
        [this](const QDBusMessage& reply) {
            const QStringList objects = reply.arguments().isEmpty()
                                            ? QStringList()
                                            : ObjectPaths(reply.arguments().first());
            if (objects.isEmpty()) {
                active_ = false;
                emit Done({FormatOutcome::NotManaged, {}, {}});
                return;
            }
            object_ = objects.first();
            Call(object_, FilesystemInterface, QStringLiteral("Unmount"), {QVariantMap()},
                 [this](const QDBusMessage&) {
                     Call(object_, BlockInterface, QStringLiteral("Format"),
                          {QStringLiteral("vfat"), FormatOptions(label_)},
                          [this](const QDBusMessage&) {
                              Call(object_, FilesystemInterface, QStringLiteral("Mount"),
                                   {QVariantMap()}, [this](const QDBusMessage& reply) {
                                       active_ = false;
                                       const QString at =
                                           reply.arguments().isEmpty()
                                               ? QString()
                                               : reply.arguments().first().toString();
                                       emit Done({FormatOutcome::Formatted, at, {}});
                                   });
                          });
                 });
        },
        true);
}

void UdisksFormat::Abandon() {
    // The call under way still gets its answer: once the service is done with the card, it is
    // mounted again (Answered).
    abandoned_ = active_;
    active_ = false;
}

QDBusMessage UdisksFormat::Message(const QString& path, const QString& interface,
                                   const QString& method, const QVariantList& args) const {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(UdisksService), path, interface, method);
    message.setArguments(args);
    // The service asks polkit, which may wait for the user's password.
    message.setInteractiveAuthorizationAllowed(true);
    return message;
}

void UdisksFormat::MountAgain() {
    unmounted_ = false;
    bus_.send(Message(object_, FilesystemInterface, QStringLiteral("Mount"), {QVariantMap()}));
}

void UdisksFormat::Call(const QString& path, const QString& interface, const QString& method,
                        const QVariantList& args, Reply then, bool notManagedOnError) {
    auto* watcher = new QDBusPendingCallWatcher(
        bus_.asyncCall(Message(path, interface, method, args), callTimeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, method, then, notManagedOnError](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                const QDBusMessage reply = watcher->reply();
                const bool failed = reply.type() == QDBusMessage::ErrorMessage;
                if (method == QLatin1String("Unmount") && !failed)
                    unmounted_ = true;
                else if (method == QLatin1String("Mount"))
                    unmounted_ = false;
                if (!active_) {
                    if (abandoned_ && unmounted_) {
                        abandoned_ = false;
                        MountAgain();
                    }
                    return;
                }
                if (failed) {
                    if (notManagedOnError) {
                        // No service, or it does not know the device: the other way formats.
                        active_ = false;
                        emit Done({FormatOutcome::NotManaged, {}, reply.errorMessage()});
                        return;
                    }
                    Fail(method,
                         reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
                    return;
                }
                then(reply);
            });
}

void UdisksFormat::Fail(const QString& what, const QString& error) {
    active_ = false;
    // A card taken off for a format that did not happen comes back, as after a failed mkfs.
    if (unmounted_ && what != QLatin1String("Mount"))
        MountAgain();
    emit Done({FormatOutcome::Failed,
               {},
               QStringLiteral("UDisks2 ") + what + QStringLiteral(": ") + error});
}

} // namespace kr471
