#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <functional>

namespace kr471::test {

// From another thread (a job's, a reader's): runs fn on the window's thread and waits for it.
// Events posted to the window's thread before it are handled first.
inline void OnWindowThread(const std::function<void()>& fn) {
    if (QThread::currentThread() == qApp->thread())
        fn();
    else
        QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

// From another thread: waits until the window's thread finds cond true.
inline void WaitOnWindowThread(const std::function<bool()>& cond) {
    for (bool met = false; !met; QThread::msleep(5))
        OnWindowThread([&] { met = cond(); });
}

} // namespace kr471::test
