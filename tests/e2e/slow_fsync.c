// Preloaded into a headless runner (LD_PRELOAD): the first fsync of a
// score.dat temporary file stalls, as on a slow disk or network share, until
// the test lets it go. Entering the stall creates $SLOW_FSYNC_ENTERED; the
// stall ends once $SLOW_FSYNC_RELEASE exists.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int stalled;

static int isScoreTemporary(int fd) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    const char* name = strrchr(path, '/');
    name = name ? name + 1 : path;
    const size_t length = strlen(name);
    return strncmp(name, "score.dat.", 10) == 0 && length > 4 &&
           strcmp(name + length - 4, ".tmp") == 0;
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    const char* entered = getenv("SLOW_FSYNC_ENTERED");
    const char* release = getenv("SLOW_FSYNC_RELEASE");
    if (!stalled && entered && release && isScoreTemporary(fd)) {
        stalled = 1;
        close(open(entered, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        const struct timespec pause = {0, 10 * 1000 * 1000};
        while (access(release, F_OK) != 0)
            nanosleep(&pause, NULL);
    }
    return real(fd);
}
