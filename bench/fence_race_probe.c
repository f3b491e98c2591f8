// Preloaded into the game (LD_PRELOAD) to make a rare driver race common.
// Mesa's llvmpipe worker signals a frame's fence by counting it under the
// fence's mutex, waking the waiters, and only then unlocking; the drawing
// thread reads the count without the lock, so it may take the frame as done,
// go on and free the fence while the worker has not unlocked yet. The worker
// then writes into freed memory and the heap breaks later, anywhere
// ("free(): corrupted unsorted chunks"). On a loaded machine that needs the
// worker to be preempted right there; this probe puts it to sleep there:
// the broadcast that an llvmpipe thread makes for the last count of a fence
// (the one that completes it) is followed by a sleep of FENCE_RACE_US
// microseconds (default 3000) before it returns, i.e. with the fence's
// mutex still held. The fence is recognised by Mesa 22.3's layout (struct
// lp_fence: reference, id, mutex, the condition, issued, rank, count), and
// only while this thread owns the mutex just before the condition; every
// other broadcast and thread is left alone. Nothing is allocated.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

typedef int (*BroadcastFunction)(pthread_cond_t*);

static long delayUs = 3000;
static __thread int threadKind; // 0 not asked yet, 1 llvmpipe worker, 2 other

__attribute__((constructor)) static void readSettings(void) {
    const char* us = getenv("FENCE_RACE_US");
    if (us && *us) delayUs = atol(us);
}

static BroadcastFunction realBroadcast(void) {
    static BroadcastFunction real;
    // glibc versions pthread_cond_broadcast; the default one is the new one.
    if (!real) real = (BroadcastFunction)dlvsym(RTLD_NEXT, "pthread_cond_broadcast", "GLIBC_2.3.2");
    if (!real) real = (BroadcastFunction)dlsym(RTLD_NEXT, "pthread_cond_broadcast");
    return real;
}

static int onWorker(void) {
    if (threadKind == 0) {
        char name[16] = "";
        prctl(PR_GET_NAME, name, 0, 0, 0);
        threadKind = strncmp(name, "llvmpipe", 8) == 0 ? 1 : 2;
    }
    return threadKind == 1;
}

// Whether `cond` is the condition of a fence that this broadcast completes:
// the mutex before it is held by this thread, and count has reached rank.
static int completesFence(pthread_cond_t* cond) {
    const char* c = (const char*)cond;
    const pthread_mutex_t* mutex = (const pthread_mutex_t*)(c - sizeof(pthread_mutex_t));
    if (mutex->__data.__owner != (int)gettid()) return 0;
    unsigned rank, count;
    memcpy(&rank, c + sizeof(pthread_cond_t) + 4, sizeof rank);
    memcpy(&count, c + sizeof(pthread_cond_t) + 8, sizeof count);
    return rank >= 1 && rank <= 64 && count == rank;
}

int pthread_cond_broadcast(pthread_cond_t* cond) {
    const int result = realBroadcast()(cond);
    if (delayUs > 0 && onWorker() && completesFence(cond)) {
        struct timespec t = {delayUs / 1000000, (delayUs % 1000000) * 1000};
        nanosleep(&t, NULL);
    }
    return result;
}
