#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace kr471::test {

// The control of that object name under `window`. A missing control fails the running test and
// gives a spare control instead, so that the test goes on to its end without crashing.
template <typename T> T* FindControl(const QWidget* window, const QString& name) {
    T* found = window ? window->findChild<T*>(name) : nullptr;
    if (found)
        return found;
    QTest::qFail(qPrintable(QStringLiteral("no control named ") + name), __FILE__, __LINE__);
    static T* spare = new T; // left alive on purpose: only a failing test reaches it
    return spare;
}

} // namespace kr471::test
