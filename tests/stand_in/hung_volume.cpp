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
// With HUNG_VOLUME_SERVE set to a folder, it hangs on nothing: it serves that folder as a card of
// 16 MiB that keeps permission bits (a file on it can be read-only, which a FAT card served
// through FUSE cannot show) and, as FUSE volumes of the older kind do, cannot rename without
// replacing in one step (renameat2 with flags answers EINVAL), while a plain rename replaces.
// With HUNG_VOLUME_TAKEN_ON_RENAME set to a name as well, a file of that name (holding "old")
// appears in the folder just as a rename that may not replace is refused: another program took
// the name in between.
// With HUNG_VOLUME_LOOKS set, the root folder answers and holds the folder CONTENTS, but a list
// of any folder and a look at any other name never answer: a card that stops answering while a
// window browses it.
// Built only for the tests.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char* readMark = nullptr;
const char* mkdirMark = nullptr;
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

// The served folder, reached by the path of each call below it.
int served = -1;

const char* Below(const char* path) {
    return path[1] ? path + 1 : ".";
}

int Errno(int rc) {
    return rc < 0 ? -errno : rc;
}

void* ServeInit(fuse_conn_info*, fuse_config* config) {
    // Every look reaches the folder: a test changes it beside the volume too.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

int ServeGetAttr(const char* path, struct stat* st, fuse_file_info*) {
    return Errno(::fstatat(served, Below(path), st, AT_SYMLINK_NOFOLLOW));
}

int ServeReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                 fuse_readdir_flags) {
    const int fd = ::openat(served, Below(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return -errno;
    }
    while (const dirent* entry = ::readdir(dir))
        fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags{});
    ::closedir(dir);
    return 0;
}

int ServeMkdir(const char* path, mode_t mode) {
    return Errno(::mkdirat(served, Below(path), mode));
}

int ServeUnlink(const char* path) {
    return Errno(::unlinkat(served, Below(path), 0));
}

int ServeRmdir(const char* path) {
    return Errno(::unlinkat(served, Below(path), AT_REMOVEDIR));
}

const char* takenOnRename = nullptr;

int ServeRename(const char* from, const char* to, unsigned int flags) {
    if (flags != 0) {
        if (takenOnRename && std::strcmp(Below(to), takenOnRename) == 0) {
            const int fd = ::openat(served, takenOnRename, O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                (void)!::write(fd, "old", 3);
                ::close(fd);
            }
        }
        return -EINVAL;
    }
    return Errno(::renameat(served, Below(from), served, Below(to)));
}

int ServeChmod(const char* path, mode_t mode, fuse_file_info*) {
    return Errno(::fchmodat(served, Below(path), mode, 0));
}

int ServeChown(const char*, uid_t, gid_t, fuse_file_info*) {
    return 0;
}

int ServeTruncate(const char* path, off_t size, fuse_file_info* info) {
    if (info)
        return Errno(::ftruncate(int(info->fh), size));
    const int fd = ::openat(served, Below(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    const int rc = Errno(::ftruncate(fd, size));
    ::close(fd);
    return rc;
}

int ServeUtimens(const char* path, const timespec times[2], fuse_file_info*) {
    return Errno(::utimensat(served, Below(path), times, AT_SYMLINK_NOFOLLOW));
}

int ServeOpen(const char* path, fuse_file_info* info) {
    const int fd = ::openat(served, Below(path), info->flags | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    info->fh = uint64_t(fd);
    return 0;
}

int ServeCreate(const char* path, mode_t mode, fuse_file_info* info) {
    const int fd = ::openat(served, Below(path), info->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        return -errno;
    info->fh = uint64_t(fd);
    return 0;
}

int ServeRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    return int(Errno(int(::pread(int(info->fh), buffer, size, offset))));
}

int ServeWrite(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    return int(Errno(int(::pwrite(int(info->fh), buffer, size, offset))));
}

int ServeFsync(const char*, int, fuse_file_info* info) {
    return info ? Errno(::fsync(int(info->fh))) : 0;
}

int ServeRelease(const char*, fuse_file_info* info) {
    ::close(int(info->fh));
    return 0;
}

void Serve(fuse_operations& ops) {
    ops = fuse_operations{};
    ops.init = ServeInit;
    ops.getattr = ServeGetAttr;
    ops.readdir = ServeReadDir;
    ops.mkdir = ServeMkdir;
    ops.unlink = ServeUnlink;
    ops.rmdir = ServeRmdir;
    ops.rename = ServeRename;
    ops.chmod = ServeChmod;
    ops.chown = ServeChown;
    ops.truncate = ServeTruncate;
    ops.utimens = ServeUtimens;
    ops.open = ServeOpen;
    ops.create = ServeCreate;
    ops.read = ServeRead;
    ops.write = ServeWrite;
    ops.fsync = ServeFsync;
    ops.release = ServeRelease;
    ops.statfs = AnswerSpace;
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
    mkdirMark = std::getenv("HUNG_VOLUME_MKDIR_MARK");
    if (mkdirMark && !readMark) {
        ops.readdir = ReadEmptyRoot;
        ops.statfs = AnswerSpace;
        ops.mkdir = MakeFolder;
    }
    if (const char* folder = std::getenv("HUNG_VOLUME_SERVE")) {
        served = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (served < 0) {
            std::perror(folder);
            return 1;
        }
        takenOnRename = std::getenv("HUNG_VOLUME_TAKEN_ON_RENAME");
        Serve(ops);
    }
    return fuse_main(argc, argv, &ops, nullptr);
}
