// A FUSE volume that stops answering, as a volume whose device or server hangs does: the root
// folder can be looked at, so the mount comes up, but a question about the volume's space never
// gets its answer. Mount it with -o fsname=IMAGE so that the mount table names an image file.
// Built only for the tests.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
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
    return fuse_main(argc, argv, &ops, nullptr);
}
