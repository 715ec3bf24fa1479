// A FUSE volume that stops answering, as a volume whose device or server hangs does: the root
// folder can be looked at, so the mount comes up, but a question about the volume's space never
// gets its answer. Mount it with -o fsname=IMAGE so that the mount table names an image file.
//
// With HUNG_VOLUME_READ_MARK set to a path, it holds a card's sentence folder with one file,
// CONTENTS/HUNG.MP2, whose read never ends: the volume makes the file at that path as the read
// begins, so that a test knows the reader is inside read().
// With HUNG_VOLUME_LOOKS set, the root folder answers and holds the folder CONTENTS, but a list
// of any folder and a look at any other name never answer: a card that stops answering while a
// window browses it.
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
#include <unistd.h>

namespace {

const char* readMark = nullptr;
bool looksHang = false;
constexpr off_t HungFileSize = 4096;

void HangForever() {
    for (;;)
        pause(); // until the process is killed
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    if (looksHang && std::strcmp(path, "/") != 0 && std::strcmp(path, "/CONTENTS") != 0)
        HangForever();
    if (looksHang && std::strcmp(path, "/CONTENTS") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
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
    if (looksHang)
        HangForever();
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

int Open(const char*, fuse_file_info* info) {
    info->direct_io = 1; // every read reaches the volume
    return 0;
}

int Read(const char*, char*, size_t, off_t, fuse_file_info*) {
    const int mark = ::open(readMark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (mark >= 0)
        ::close(mark);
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
    looksHang = std::getenv("HUNG_VOLUME_LOOKS") != nullptr;
    if (looksHang)
        ops.readdir = ReadDir;
    if (readMark) {
        ops.readdir = ReadDir;
        ops.open = Open;
        ops.read = Read;
    }
    return fuse_main(argc, argv, &ops, nullptr);
}
