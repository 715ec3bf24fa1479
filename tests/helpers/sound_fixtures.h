#pragma once

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace kr471::test {

// Runs a tool and answers what it wrote on stdout and stderr; "<failed>" when it did not run to
// a good end, so that a comparison with it fails.
inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<failed> ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// Makes a sound file with ffmpeg from a lavfi source (for example "sine=f=440:d=2") and
// output options; true when made.
inline bool MakeSound(const QString& path, const QString& source, const QStringList& options) {
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", source};
    args << options << path;
    return !RunTool(QStringLiteral("ffmpeg"), args).startsWith(QStringLiteral("<failed>"));
}

// What ffprobe says about the first audio stream of a file: codec_name, sample_rate, channels,
// bit_rate, nb_read_packets; and duration (of the whole file).
inline QMap<QString, QString> Probe(const QString& path) {
    const QString text =
        RunTool(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "a:0", "-count_packets", "-show_entries",
                 "stream=codec_name,sample_rate,channels,bit_rate,nb_read_packets:format=duration",
                 "-of", "default=noprint_wrappers=1", path});
    QMap<QString, QString> values;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).trimmed());
    }
    return values;
}

// Every entry of a folder, hidden ones included.
inline QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace kr471::test
