#pragma once

#include "data/document.h"
#include "data/setting_writer.h"
#include "helpers/file_bytes.h"
#include "platform/linux_file_system.h"

#include <QDir>
#include <QList>
#include <QString>
#include <functional>

namespace kr471::test {

// A sentence file of a project: the slot (from 0) that names it, and its bytes; null bytes for a
// file the slot names that is not there.
struct ProjectFile {
    int Slot;
    QString Name;
    QByteArray Bytes;
};

// Saves the project name of programFolder as the setting file stf, its sentence files in its
// project folder or in filesFolder; adjust changes the setting before it is saved.
inline void SaveProject(const QString& programFolder, const QString& stf, const QString& name,
                        const QList<ProjectFile>& files,
                        const std::function<void(SettingData&)>& adjust = {},
                        const QString& filesFolder = {}) {
    Document doc(programFolder);
    doc.NewSetting();
    doc.WorkSetting.Project.Name = name;
    const QString folder = filesFolder.isEmpty() ? programFolder + '/' + name : filesFolder;
    QDir().mkpath(folder);
    for (const ProjectFile& file : files) {
        doc.WorkSetting.Slots[std::size_t(file.Slot)] = SentenceSlot{
            file.Name, QStringLiteral("A%1").arg(file.Slot + 1, 3, 10, QChar('0')), file.Slot + 1};
        if (!file.Bytes.isNull())
            WriteBytes(folder + '/' + file.Name, file.Bytes);
    }
    if (adjust)
        adjust(doc.WorkSetting);
    doc.ApplyEdits(SecAll);
    LinuxFileSystem fs;
    SaveSettingFile(doc, stf, fs);
}

} // namespace kr471::test
