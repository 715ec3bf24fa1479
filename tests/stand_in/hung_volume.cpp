// A FUSE volume that stops answering, as a volume whose device or server hangs does: the root
// folder can be looked at, so the mount comes up, but a question about the volume's space never
// gets its answer. Mount it with -o fsname=IMAGE so that the mount table names an image file.
//
// With HUNG_VOLUME_READ_MARK set to a path, it holds a card's sentence folder with one file,
// CONTENTS/HUNG.MP2, whose read never ends: the volume makes the file at that path as the read
// begins, so that a test knows the reader is inside read().
// With HUNG_VOLUME_MKDIR_MARK set to a path instead, it is an empty card of 16 MiB that answers
// every look, its space too, but never the making of a folder (a card whose writes hang): the
// volume makes the file at that path as the mkdir begins.
// Built only for the tests.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char* readMark = nullptr;
const char* mkdirMark = nullptr;
constexpr off_t HungFileSize = 4096;

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0 || (readMark && std::strcmp(path, "/CONTENTS") == 0)) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (readMark && std::strcmp(path, "/CONTENTS/HUNG.MP2") == 0) {
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        st->st_size = HungFileSize;
        return 0;
    }
    return -ENOENT;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    const char* entry = nullptr;
    if (std::strcmp(path, "/") == 0)
        entry = "CONTENTS";
    else if (std::strcmp(path, "/CONTENTS") == 0)
        entry = "HUNG.MP2";
    else
        return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, entry, nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

int ReadEmptyRoot(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                  fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

int AnswerSpace(const char*, struct statvfs* st) {
    std::memset(st, 0, sizeof *st);
    st->f_bsize = 4096;
    st->f_frsize = 4096;
    st->f_blocks = 4096; // 16 MiB
    st->f_bfree = 4096;
    st->f_bavail = 4096;
    st->f_namemax = 255;
    return 0;
}

void Mark(const char* path) {
    const int mark = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (mark >= 0)
        ::close(mark);
}

int MakeFolder(const char*, mode_t) {
    Mark(mkdirMark);
    for (;;)
        pause(); // until the process is killed
}

int Open(const char*, fuse_file_info* info) {
    info->direct_io = 1; // every read reaches the volume
    return 0;
}

int Read(const char*, char*, size_t, off_t, fuse_file_info*) {
    Mark(readMark);
    for (;;)
        pause(); // until the process is killed
}

int StatFs(const char*, struct statvfs*) {
    for (;;)
        pause(); // until the process is killed
}

} // namespace

int main(int argc, char* argv[]) {
    // Run with -f by the test that mounts it: when that test dies, so does the volume, which
    // then answers "not connected" at once instead of leaving every look at it waiting.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.statfs = StatFs;
    readMark = std::getenv("HUNG_VOLUME_READ_MARK");
    if (readMark) {
        ops.readdir = ReadDir;
        ops.open = Open;
        ops.read = Read;
    }
    mkdirMark = std::getenv("HUNG_VOLUME_MKDIR_MARK");
    if (mkdirMark && !readMark) {
        ops.readdir = ReadEmptyRoot;
        ops.statfs = AnswerSpace;
        ops.mkdir = MakeFolder;
    }
    return fuse_main(argc, argv, &ops, nullptr);
}
