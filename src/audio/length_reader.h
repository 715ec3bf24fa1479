#pragma once

#include "audio/sound_length.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace kr471 {

// Works out lengths off the window's thread: the sentence files are read on a worker, and each
// answer comes back to this object's thread by a queued call. Asks of one channel replace each
// other: the answer to an older one is dropped, so that a window that asks at every keystroke
// shows only the latest. An answer still on its way when this object goes is dropped too.
class LengthReader : public QObject {
    Q_OBJECT
public:
    explicit LengthReader(std::shared_ptr<const SoundLengths> lengths, QObject* parent = nullptr)
        : QObject(parent), lengths_(std::move(lengths)) {}

    const std::shared_ptr<const SoundLengths>& Lengths() const { return lengths_; }

    template <typename T>
    void Ask(int channel, std::function<T(const SoundLengths&)> work,
             std::function<void(const T&)> done) {
        const int ticket = ++tickets_[channel];
        auto promise = std::make_shared<QPromise<T>>();
        auto* watcher = new QFutureWatcher<T>(this);
        connect(watcher, &QFutureWatcherBase::finished, this,
                [this, watcher, channel, ticket, done = std::move(done)] {
                    watcher->deleteLater();
                    if (tickets_.value(channel) == ticket && watcher->future().resultCount() > 0)
                        done(watcher->result());
                });
        watcher->setFuture(promise->future());
        promise->start();
        QThreadPool::globalInstance()->start([promise, lengths = lengths_, work = std::move(work)] {
            promise->addResult(work(*lengths));
            promise->finish();
        });
    }

    // Drops the answer to the last ask of channel.
    void Forget(int channel) { ++tickets_[channel]; }

private:
    std::shared_ptr<const SoundLengths> lengths_;
    QHash<int, int> tickets_;
};

} // namespace kr471
