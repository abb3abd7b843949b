// Preloaded (LD_PRELOAD) into a test or a program that a test starts, it stands between
// SQLite and the C library:
// - every read of the file that CORVELLA_FAIL_READS names (its real path) at or past
//   the offset CORVELLA_FAIL_READS_FROM (0 when not set) fails with EIO, as on a disk
//   with a bad sector;
// - the sleeps asked for are counted, for SQLite and its ODBC driver wait for another
//   program's lock in short sleeps: their sum is the waiting itself, however slowly a
//   loaded machine runs the rest. A process that slept appends its milliseconds as
//   one line to the file CORVELLA_SLEEP_LOG names, when it ends.
// Without those variables it changes nothing.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::atomic<long long> g_sleptUs{0};
thread_local long long t_sleptUs = 0;

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void count(long long microseconds)
{
    t_sleptUs += microseconds;
    g_sleptUs += microseconds;
}

// Whether reads of fd, the file CORVELLA_FAIL_READS names, are to fail.
bool readsFail(int fd)
{
    const char *failing = getenv("CORVELLA_FAIL_READS");
    if (!failing || !*failing) {
        return false;
    }
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length < 0) {
        return false;
    }
    target[length] = '\0';
    return strcmp(target, failing) == 0;
}

// How much of count bytes at offset may be read of fd: none (-1) past the point from
// which reads fail, and a read that crosses it stops there, as at a bad sector.
ssize_t readable(int fd, size_t count, off64_t offset)
{
    if (!readsFail(fd)) {
        return ssize_t(count);
    }
    const char *variable = getenv("CORVELLA_FAIL_READS_FROM");
    const off64_t from = variable ? atoll(variable) : 0;
    return offset >= from ? -1 : ssize_t(std::min<off64_t>(off64_t(count), from - offset));
}

struct SleepLog
{
    ~SleepLog()
    {
        const char *log = getenv("CORVELLA_SLEEP_LOG");
        if (!log || !*log || g_sleptUs == 0) {
            return;
        }
        if (FILE *file = fopen(log, "a")) {
            fprintf(file, "%lld\n", g_sleptUs.load() / 1000);
            fclose(file);
        }
    }
} sleepLog;

} // namespace

extern "C" {

ssize_t pread64(int fd, void *buffer, size_t count, off64_t offset)
{
    const ssize_t allowed = readable(fd, count, offset);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    static const auto real = next<ssize_t (*)(int, void *, size_t, off64_t)>("pread64");
    return real(fd, buffer, size_t(allowed), offset);
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset)
{
    return pread64(fd, buffer, count, offset);
}

ssize_t read(int fd, void *buffer, size_t count)
{
    const ssize_t allowed = readable(fd, count, readsFail(fd) ? lseek64(fd, 0, SEEK_CUR) : 0);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    static const auto real = next<ssize_t (*)(int, void *, size_t)>("read");
    return real(fd, buffer, size_t(allowed));
}

int usleep(useconds_t microseconds)
{
    count(microseconds);
    static const auto real = next<int (*)(useconds_t)>("usleep");
    return real(microseconds);
}

int nanosleep(const timespec *duration, timespec *remaining)
{
    if (duration) {
        count(duration->tv_sec * 1000000LL + duration->tv_nsec / 1000);
    }
    static const auto real = next<int (*)(const timespec *, timespec *)>("nanosleep");
    return real(duration, remaining);
}

// The milliseconds the calling thread asked to sleep for so far.
long long corvella_thread_slept_ms()
{
    return t_sleptUs / 1000;
}

} // extern "C"
