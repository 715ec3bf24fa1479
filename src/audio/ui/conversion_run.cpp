/*
 * Runs the conversions one at a time, each on its own worker thread, while the calling thread
 * keeps the progress window going. The two sides share only the atomics cancel and done until the
 * worker has ended; after that its result is read.
 */
#include "audio/ui/conversion_run.h"

#include "platform/file_names.h"
#include "platform/ui/transfer_progress.h"

#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <memory>

namespace kr471 {

QString ConvertProgressTitle() {
    return QStringLiteral("Converting sound files");
}

std::vector<ConvertResult> ConvertWithProgress(QWidget* parent, const QStringList& sources,
                                               const QString& folder, const ConvertOptions& options,
                                               const std::function<bool(const QString&)>& taken) {
    std::vector<ConvertResult> results;
    // With Level on, each file weighs double, so 5 MB counts as 10 MB. FinishFile below must use
    // the same weight, or the bar would not add up to this total.
    qint64 total = 0;
    for (const QString& s : sources)
        total += QFileInfo(s).size() * (options.Level ? 2 : 1);
    TransferProgress progress(parent, ConvertProgressTitle(), true);
    progress.Begin(int(sources.size()), total);
    // Lives across all files: a Cancel that comes too late to stop one file is still set when the
    // next one asks.
    std::atomic<bool> cancel{false};
    for (const QString& source : sources) {
        progress.StartFile(FileNamePart(source));
        // Declared before worker, as are control and result: the thread uses them by reference, so
        // they must outlive it.
        std::atomic<qint64> done{0};
        ConvertControl control;
        control.Cancelled = [&cancel] { return cancel.load(); };
        control.Moved = [&done](qint64 now, qint64) { done = now; };
        control.Taken = taken;
        ConvertResult result;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { result = ConvertSound(source, folder, options, control); }));
        worker->start();
        // The window stays painted and answers Cancel while the worker converts.
        while (!worker->wait(20)) {
            progress.Advance(done.load());
            if (progress.Cancelled())
                cancel = true;
        }
        // wait has returned true, so the worker is done with result and it can be read without a
        // lock.
        if (result.Cancelled)
            break;
        results.push_back(result);
        progress.FinishFile(QFileInfo(source).size() * (options.Level ? 2 : 1));
    }
    progress.End();
    return results;
}

} // namespace kr471
