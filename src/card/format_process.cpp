/*
 * Runs one outside command for the format and tells how it ended. RunFormatProcess hands the
 * command to a worker, where RunToEnd blocks until it is over, while the caller may leave as soon
 * as its waits are over. A small shared record carries the wish to kill, the end and the giving up
 * between the two sides, so that the follow-up of an abandoned command runs once, whichever side
 * comes first. StartFormatProcess needs none of this: it detaches the command and keeps no result.
 */
#include "card/format_process.h"

#include "platform/call_unless_stopped.h"
#include "platform/log_categories.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace kr471 {

namespace {

// A program by name as the system finds it; system folders too, which a user's PATH may lack.
QString Locate(const QString& program) {
    if (program.contains('/'))
        return program;
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    // A program found nowhere keeps its bare name, so that the start fails and RunToEnd hands back
    // the error text of QProcess.
    return found.isEmpty() ? program : found;
}

ProcessEnd RunToEnd(const QStringList& command, const std::atomic<bool>& kill) {
    QProcess process;
    // fusefat keeps its output open after it has gone to the background: into a file, so that
    // the end of the command is not held up by it.
    QTemporaryFile output;
    if (output.open()) {
        process.setStandardOutputFile(output.fileName());
        process.setStandardErrorFile(output.fileName(), QIODevice::Append);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(Locate(command.first()), command.mid(1));
    if (!process.waitForStarted(-1))
        return {false, process.errorString()};
    // waitForFinished also answers false for a process that has already gone, so the state is
    // asked as well, or the loop might not end. One pass waits 50 ms at most, which bounds how
    // late a wish to kill is noticed.
    while (!process.waitForFinished(50) && process.state() != QProcess::NotRunning) {
        if (kill) {
            process.kill();
            process.waitForFinished(-1);
            return {false, QStringLiteral("stopped")};
        }
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {true, {}};
    // The command wrote through its own handle; this object reads from the start. Without any
    // output the exit code or the signal has to serve as the text.
    output.seek(0);
    QString text = QString::fromLocal8Bit(output.readAll()).trimmed();
    if (text.isEmpty())
        text = process.exitStatus() == QProcess::NormalExit
                   ? QStringLiteral("exit code %1").arg(process.exitCode())
                   : QStringLiteral("stopped by a signal");
    return {false, text};
}

} // namespace

std::optional<ProcessEnd> RunFormatProcess(const QStringList& command, const FormatWaits& waits,
                                           std::function<void(const ProcessEnd&)> afterwards,
                                           OnGiveUp onGiveUp) {
    // On the heap and held by the worker's lambda too, since the worker may still use it after
    // this call has returned.
    struct Shared {
        std::atomic<bool> kill{false};
        std::mutex mutex;
        bool abandoned = false;
        std::optional<ProcessEnd> finished;
    };
    auto shared = std::make_shared<Shared>();
    qCDebug(LogFormat) << "running" << command;
    std::optional<ProcessEnd> end = CallUnlessStopped<ProcessEnd>(
        [command, shared, afterwards] {
            ProcessEnd ended = RunToEnd(command, shared->kill);
            bool abandoned = false;
            {
                // Storing the end and reading abandoned under one lock pairs with the block below,
                // which sets abandoned and reads the end. If the worker locks first, the caller
                // finds the end and runs afterwards; if the caller locks first, the worker finds
                // abandoned set and runs it.
                const std::lock_guard<std::mutex> lock(shared->mutex);
                shared->finished = ended;
                abandoned = shared->abandoned;
            }
            if (abandoned && afterwards)
                afterwards(ended);
            return ended;
        },
        [&waits] { return waits.Over(); });
    if (end) {
        qCDebug(LogFormat) << command.first() << (end->ok ? "ended well" : "failed:") << end->text;
        return end;
    }
    qCDebug(LogFormat) << command.first() << "given up on";
    if (onGiveUp == OnGiveUp::Kill)
        shared->kill = true;
    std::optional<ProcessEnd> finished;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->abandoned = true;
        finished = shared->finished;
    }
    // It ended just as it was given up on: what follows it is done here, unseen all the same.
    if (finished && afterwards)
        std::thread([afterwards, end = *finished] { afterwards(end); }).detach();
    return std::nullopt;
}

void StartFormatProcess(const QStringList& command) {
    qCDebug(LogFormat) << "starting unseen" << command;
    QProcess process;
    process.setProgram(Locate(command.first()));
    process.setArguments(command.mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

} // namespace kr471
