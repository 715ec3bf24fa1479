/*
 * Builds the surroundings for sentence tests: real folders under a temporary one, a document with
 * a named project, a prompter that records messages and one ready drive. The helpers write, read
 * and list real files, or set card size and slots in the document without going through a window.
 */
#pragma once

#include "data/document.h"
#include "helpers/fake_drive_list.h"
#include "helpers/scripted_prompter.h"
#include "platform/linux_file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace kr471::test {

// A program folder in a temporary folder with a sentence folder beside it, a project named
// "Station" and the real file system.
struct SentenceFixture {
    // Members are initialized in this order: program and sentences take their path from dir, and
    // doc takes program.
    QTemporaryDir dir;
    QString program = dir.path() + QStringLiteral("/program");
    QString sentences = dir.path() + QStringLiteral("/sounds/");
    Document doc{program};
    LinuxFileSystem fs;
    ScriptedPrompter prompter;
    FakeDriveList drives;

    SentenceFixture() {
        QDir().mkpath(program);
        QDir().mkpath(sentences);
        doc.NewSetting();
        doc.WorkSetting.Project.Name = QStringLiteral("Station");
        doc.ApplyEdits(SecProject);
        doc.SentenceFolder = sentences;
        DriveInfo root;
        root.name = QStringLiteral("/");
        root.ready = true;
        drives.drives << root;
    }
    QString Work() const { return program + QStringLiteral("/SoundTmp/"); }
    QString Project() const { return program + QStringLiteral("/Station/"); }

    // A file whose bytes name it, so that a test sees which one arrived.
    static void Write(const QString& path, const QByteArray& bytes = {}) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.isEmpty() ? QFileInfo(path).fileName().toUtf8() : bytes);
    }
    // The marker returned for an unreadable file keeps it distinct from an empty one.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QStringList Names(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A count other than 512 clears the flag, so 128 and any other number give the smaller card.
    void UseSlots(int count) {
        if (count == 512)
            doc.WorkSetting.Card.Attribute |= CardAttr512Slots;
        else
            doc.WorkSetting.Card.Attribute &= ~CardAttr512Slots;
        doc.ApplyEdits(SecTables);
    }
    // A used slot in both copies.
    void Place(int index, const QString& name) {
        // Both copies get the slot, so the test starts without a pending edit in it. index starts
        // at 0 and the numbers at 1: index 4 gives A005 and sentence 5.
        for (SettingData* d : {&doc.WorkSetting, &doc.CurrentSetting}) {
            SentenceSlot& s = d->Slots[std::size_t(index)];
            s.FileName = name;
            s.Control = QStringLiteral("A%1").arg(index + 1, 3, 10, QChar(u'0'));
            s.SentenceNo = index + 1;
        }
    }
};

} // namespace kr471::test
