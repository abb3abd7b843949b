// Preloaded (LD_PRELOAD) into a child process: every read of one file fails with
// EIO from one byte on, in every pass over it, as on a disk with a bad sector; a
// read that starts before that byte ends there. Other files read as usual.
//   READ_FAILS_PATH  the file
//   READ_FAILS_FROM  the first byte that cannot be read
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Target
{
    bool set = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t from = 0;
};

const Target &target()
{
    static const Target chosen = [] {
        Target t;
        const char *path = std::getenv("READ_FAILS_PATH");
        const char *from = std::getenv("READ_FAILS_FROM");
        struct stat status;
        if (path && from && ::stat(path, &status) == 0) {
            t = {true, status.st_dev, status.st_ino, off_t(std::strtoll(from, nullptr, 10))};
        }
        return t;
    }();
    return chosen;
}

bool isTarget(int fd)
{
    const Target &t = target();
    struct stat status;
    return t.set && ::fstat(fd, &status) == 0 && status.st_dev == t.device && status.st_ino == t.inode;
}

// How many of count bytes from offset can be read; -1 when none can.
ssize_t readable(off_t offset, size_t count)
{
    const off_t from = target().from;
    if (offset >= from) {
        return -1;
    }
    return ssize_t(std::min<off_t>(off_t(count), from - offset));
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    static const auto real = next<ssize_t (*)(int, void *, size_t)>("read");
    if (isTarget(fd)) {
        const ssize_t allowed = readable(::lseek(fd, 0, SEEK_CUR), count);
        if (allowed < 0) {
            errno = EIO;
            return -1;
        }
        count = size_t(allowed);
    }
    return real(fd, buffer, count);
}

extern "C" ssize_t pread(int fd, void *buffer, size_t count, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, void *, size_t, off_t)>("pread");
    if (isTarget(fd)) {
        const ssize_t allowed = readable(offset, count);
        if (allowed < 0) {
            errno = EIO;
            return -1;
        }
        count = size_t(allowed);
    }
    return real(fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void *buffer, size_t count, off_t offset)
{
    return pread(fd, buffer, count, offset);
}
