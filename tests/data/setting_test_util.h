#pragma once

#include "data/document.h"
#include "data/setting_reader.h"
#include "platform/linux_file_system.h"
#include "platform/memory_text_reader.h"

#include <QFile>
#include <QStringList>

namespace kr471::test {

inline QByteArray FixtureBytes(const QString& name) {
    QFile f(QStringLiteral(KR471_FIXTURES "/setting/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s is missing", qPrintable(name));
    return f.readAll();
}

// A setting file's lines, each ended by CR LF.
inline QByteArray FileOf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

inline QStringList LinesOf(const QByteArray& bytes) {
    return SplitTextLines(bytes);
}

inline ReadResult ReadBytes(Document& doc, const QByteArray& bytes) {
    LinuxFileSystem fs;
    return ReadSettingBytes(doc, bytes, fs);
}

// The never-edited 128-slot project "Station" with CHIME.MP2 in slot 1 and the surveillance
// sentence on, as the writer puts it into the file.
inline void MakeStation(Document& doc) {
    doc.NewSetting();
    SettingData& w = doc.WorkSetting;
    w.Project.Name = "Station";
    w.Slots[0] = {"CHIME.MP2", "A001", 1};
    doc.ApplyEdits(SecAll);
    doc.SentenceFolder = "C:\\App\\";
}

} // namespace kr471::test
