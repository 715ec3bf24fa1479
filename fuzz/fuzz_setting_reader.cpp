// Feeds arbitrary bytes to the setting file reader as if they were a file, and writes and reads
// back whatever it accepted. Any crash, sanitizer report or read outside a table is a finding.
#include "data/document.h"
#include "data/setting_reader.h"
#include "data/setting_writer.h"
#include "platform/linux_file_system.h"
#include "platform/memory_text_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kr471;
    static LinuxFileSystem fs;
    static Document doc(QStringLiteral("/tmp/kr471-fuzz"));
    doc.NewSetting();
    MemoryTextReader in(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const ReadResult read = ReadSettingFile(doc, in, fs);
    if (read.Outcome != ReadOutcome::Read)
        return 0;
    doc.ApplyEdits(SecAll);
    const QByteArray written = WriteSettingLines(doc);
    doc.NewSetting();
    MemoryTextReader again(written);
    ReadSettingFile(doc, again, fs);
    return 0;
}
