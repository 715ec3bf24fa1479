/*
 * Formats a card through UDisks2 over D-Bus with four calls in a fixed order: ResolveDevice,
 * Unmount, Format and Mount. Each is sent asynchronously and polled, so that the format's waits
 * can end it at any step. Until the unmount succeeds the card stays mounted; after that, a format
 * that fails or is given up on still has the prepared mount message sent.
 */
#include "card/udisks_format.h"

#include "platform/log_categories.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusPendingCall>

#include <thread>

namespace kr471 {

namespace {

const QString ManagerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString ManagerInterface = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString BlockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString FilesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");

// The object paths of an "ao" answer.
QStringList ObjectPaths(const QVariant& value) {
    QStringList paths;
    // An answer off the bus can hold the array still packed in a QDBusArgument, which has to be
    // unpacked by hand; otherwise the value is cast to the list directly.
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

bool IsError(const QDBusMessage& m) {
    return m.type() == QDBusMessage::ErrorMessage;
}

// Falls back to the error's name when it came without a text. For an answer that is no error both
// are empty.
QString ErrorText(const QDBusMessage& m) {
    return m.errorMessage().isEmpty() ? m.errorName() : m.errorMessage();
}

} // namespace

UdisksFormat::UdisksFormat(std::function<QDBusConnection()> bus, int callTimeoutMs)
    : bus_(std::move(bus)), callTimeoutMs_(callTimeoutMs) {}

QVariantMap UdisksFormat::FormatOptions(const QString& label) {
    return {{QStringLiteral("label"), label},
            {QStringLiteral("mkfs-args"), QStringList{QStringLiteral("-F"), QStringLiteral("16")}}};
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

// An error answer is returned like any other, so callers check it with IsError; nullopt says only
// that the waits ended first.
std::optional<QDBusMessage>
UdisksFormat::Call(const QDBusConnection& bus, const QDBusMessage& message,
                   const FormatWaits& waits,
                   std::function<void(const QDBusMessage&)> afterwards) const {
    qCDebug(LogFormat) << "asking the disk service:" << message.member();
    QDBusPendingCall pending = bus.asyncCall(message, callTimeoutMs_);
    // The connection's own thread takes the answer in; this thread only looks whether it came.
    if (!waits.Until([&] { return pending.isFinished(); }, 20)) {
        qCDebug(LogFormat) << message.member() << "given up on";
        // The late answer is awaited on a detached thread, so that the format can return at once.
        // The thread works on its own copies, since this call's variables are gone by then. A call
        // timeout also ends the wait, and afterwards then gets an error message.
        if (afterwards)
            std::thread([pending, afterwards]() mutable {
                pending.waitForFinished();
                afterwards(pending.reply());
            }).detach();
        return std::nullopt;
    }
    const QDBusMessage reply = pending.reply();
    qCDebug(LogFormat) << message.member() << (IsError(reply) ? "refused:" : "done")
                       << ErrorText(reply);
    return reply;
}

FormatOutcome UdisksFormat::Format(const FormatTarget& target, const QString& label,
                                   const FormatWaits& waits) {
    const QDBusConnection bus = bus_ ? bus_() : QDBusConnection(QStringLiteral("none"));
    if (!bus.isConnected())
        return {FormatOutcome::NotManaged, {}, {}};
    const QVariantMap devspec{{QStringLiteral("path"), target.drive.source}};
    const std::optional<QDBusMessage> resolved =
        Call(bus,
             Message(ManagerPath, ManagerInterface, QStringLiteral("ResolveDevice"),
                     {devspec, QVariantMap()}),
             waits);
    if (!resolved)
        return {FormatOutcome::GaveUp, {}, QStringLiteral("ResolveDevice")};
    // No service, or it does not know the device: the other way formats.
    const QStringList objects = IsError(*resolved) || resolved->arguments().isEmpty()
                                    ? QStringList()
                                    : ObjectPaths(resolved->arguments().first());
    // An error, an answer without arguments and an empty list all end here, before anything was
    // unmounted, so another way can still take the card over.
    if (objects.isEmpty())
        return {FormatOutcome::NotManaged, {}, IsError(*resolved) ? ErrorText(*resolved) : ""};
    const QString object = objects.first();
    // Built before the card is touched, because the regular last step and the ways back after a
    // failure all send this same message.
    const QDBusMessage mount =
        Message(object, FilesystemInterface, QStringLiteral("Mount"), {QVariantMap()});
    const auto failed = [](const QString& method, const QDBusMessage& reply) {
        return FormatOutcome{FormatOutcome::Failed,
                             {},
                             QStringLiteral("UDisks2 ") + method + QStringLiteral(": ") +
                                 ErrorText(reply)};
    };

    // A call given up on after the card was taken off mounts it again once the service is done.
    const auto mountAgainAfter = [bus, mount](const QDBusMessage& answer) {
        // An error answer is taken to mean that the card was not unmounted, so there is nothing to
        // mount again. The connection and the message are captured by value because this may run
        // after Format has returned.
        if (!IsError(answer))
            QDBusConnection(bus).send(mount);
    };
    const std::optional<QDBusMessage> unmounted =
        Call(bus, Message(object, FilesystemInterface, QStringLiteral("Unmount"), {QVariantMap()}),
             waits, mountAgainAfter);
    if (!unmounted)
        return {FormatOutcome::GaveUp, {}, QStringLiteral("Unmount")};
    if (IsError(*unmounted))
        return failed(QStringLiteral("Unmount"), *unmounted);

    // From here on a format that does not happen mounts the card again.
    const std::optional<QDBusMessage> formatted =
        Call(bus,
             Message(object, BlockInterface, QStringLiteral("Format"),
                     {QStringLiteral("vfat"), FormatOptions(label)}),
             waits, [bus, mount](const QDBusMessage&) { QDBusConnection(bus).send(mount); });
    // Unlike after Unmount, the late answer is not looked at: the card is unmounted by now,
    // whether the format succeeds or fails, and needs the mount either way.
    if (!formatted)
        return {FormatOutcome::GaveUp, {}, QStringLiteral("Format")};
    if (IsError(*formatted)) {
        // Sent without waiting for its answer, so that the format's error is returned at once and
        // a failure of this mount does not hide it.
        QDBusConnection(bus).send(mount);
        return failed(QStringLiteral("Format"), *formatted);
    }

    // Needs no follow-up work: the mount request has already been sent, and giving up on its
    // answer does not take it back.
    const std::optional<QDBusMessage> mounted = Call(bus, mount, waits);
    if (!mounted)
        return {FormatOutcome::GaveUp, {}, QStringLiteral("Mount")};
    if (IsError(*mounted))
        return failed(QStringLiteral("Mount"), *mounted);
    // The service names the mount point itself, and it may differ from the earlier one. An answer
    // without arguments leaves the path empty but still counts as Formatted.
    const QString at =
        mounted->arguments().isEmpty() ? QString() : mounted->arguments().first().toString();
    return {FormatOutcome::Formatted, at, {}};
}

} // namespace kr471
