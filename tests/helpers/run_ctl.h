#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kr471::test {

// What one run of kr471ctl answered.
struct CtlRun {
    int Code = -1; // -1 when it crashed or did not end
    QString Out;
    QString Err;
};

// Runs kr471ctl with its per-user data folder (XDG_DATA_HOME) at dataHome, and input on its
// standard input, which then ends.
inline CtlRun RunCtl(const QStringList& args, const QString& dataHome, int msecs = 60000,
                     const QByteArray& input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KR471_CTL), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(msecs);
    CtlRun r;
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace kr471::test
