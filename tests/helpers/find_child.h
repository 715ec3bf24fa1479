#pragma once

#include <QObject>
#include <QString>
#include <QTest>

namespace kr471::test {

// The child of parent named name. A missing one (or a missing parent) fails the test, which then
// goes on with a stand-in of the same type: it reports the fault instead of crashing.
template <typename T> T* Child(QObject* parent, const QString& name) {
    if (T* child = parent ? parent->findChild<T*>(name) : nullptr)
        return child;
    QTest::qFail(qPrintable("no " + name), __FILE__, __LINE__);
    static T* standIn = new T;
    return standIn;
}

} // namespace kr471::test
