#pragma once

// What both start-up benchmark programs report once their main window is on the screen.
#include <QApplication>
#include <QFile>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace kr471::bench {

// Peak resident memory of this process in kB (VmHWM), or -1.
inline long PeakMemoryKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Waits until the window is exposed, then prints "shown <peak kB>" for the runner.
inline int ReportShown(QWidget& window) {
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QApplication::processEvents();
    std::printf("shown %ld\n", PeakMemoryKb());
    std::fflush(stdout);
    return 0;
}

} // namespace kr471::bench
