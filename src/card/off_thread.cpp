#include "card/off_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <memory>

namespace kr471 {

void RunOffThread(const std::function<void()>& work, const std::function<void()>& tick) {
    if (!QCoreApplication::instance()) {
        // No event loop to keep going.
        work();
        return;
    }
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create(work));
    // Queued to this thread: a finish before exec() is still seen by the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QTimer timer;
    timer.setInterval(40);
    if (tick)
        QObject::connect(&timer, &QTimer::timeout, &loop, tick);
    thread->start();
    timer.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    if (tick)
        tick();
}

} // namespace kr471
