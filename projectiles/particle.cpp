#include "projectiles/particle.h"

#include <GL/gl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "core/character.h"
#include "core/display.h"

ParticlePool::ParticlePool()
    : cursor(0), highWater(0), nextFree(nullptr), reserved(false), slots{} {}

ParticlePool::ParticlePool(OnZeroPages)
    : cursor(0), highWater(0), nextFree(nullptr), reserved(true) {}

namespace {
// Clean pools waiting for a machine. Pools made on the heap are freed when
// the program ends; the reserve's mappings last as long as the process.
struct FreePools {
    ParticlePool* head = nullptr;
    int count = 0;
    ~FreePools() {
        while (head) {
            ParticlePool* next = head->nextFree;
            if (!head->reserved) delete head;
            head = next;
        }
    }
} freePools;

// The clean pool's whole pages after its counters go back to the kernel,
// which hands them out zeroed again when a later machine writes to them: the
// resident memory follows the pools in use, not every pool ever used.
void giveBackPages(ParticlePool* pool) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(pool->slots);
    const uintptr_t end = reinterpret_cast<uintptr_t>(pool + 1);
    const uintptr_t first = (begin + page - 1) / page * page;
    const uintptr_t last = end / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void pushFree(ParticlePool* pool) {
    pool->nextFree = freePools.head;
    freePools.head = pool;
    ++freePools.count;
}
} // namespace

ParticlePool* ParticlePool::acquire() {
    ParticlePool* pool = freePools.head;
    if (!pool) return new ParticlePool();
    freePools.head = pool->nextFree;
    --freePools.count;
    pool->nextFree = nullptr;
    return pool;
}

void ParticlePool::release(ParticlePool* pool) {
    if (!pool) return;
    const bool written = pool->highWater > 0;
    pool->makeClean();
    if (written && pool->reserved) giveBackPages(pool);
    pushFree(pool);
}

void ParticlePool::reserve(int count) {
    const int missing = count - freePools.count;
    if (missing <= 0) return;
    // Anonymous pages read as zero and take no memory until written, so the
    // pools are clean without a single store to their arrays.
    const size_t bytes = sizeof(ParticlePool) * static_cast<size_t>(missing);
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED) {
        while (freePools.count < count)
            pushFree(new ParticlePool());
        return;
    }
    auto* pools = static_cast<ParticlePool*>(pages);
    for (int i = 0; i < missing; ++i)
        pushFree(new (&pools[i]) ParticlePool(OnZeroPages{}));
}

// Only slots below the high-water mark can differ from a new pool.
void ParticlePool::makeClean() {
    const size_t used = static_cast<size_t>(highWater);
    std::memset(slots, 0, used * sizeof(Particle));
    cursor = 0;
    highWater = 0;
}

// The z components are accepted for symmetry with the other effects but
// particles always live on the ground plane.
void ParticlePool::emit(int count, float x, float y, float /*z*/, float spawnRadius, float vx,
                        float vy, float /*vz*/, float speedSpread, float size, int life, float r,
                        float g, float b, float a) {
    for (int n = 0; n < count; ++n) {
        // Only slots from the cursor onwards are searched; the cursor wraps
        // by single steps, so free slots below it wait their turn.
        int slot = cursor;
        while (slot < kSlots && slots[slot].lifeLeft != 0)
            ++slot;
        if (slot == kSlots) continue;
        if (slot >= highWater) highWater = slot + 1;

        float u1 = static_cast<float>(rand16()) / 65536.0f;
        float u2 = static_cast<float>(rand16()) / 65536.0f;
        float u3 = static_cast<float>(rand16()) / 65536.0f;
        float u4 = static_cast<float>(rand16()) / 65536.0f;

        Particle& p = slots[slot];
        float a1 = u1 * 2.0f * 3.141592f;
        float r1 = u2 * spawnRadius;
        p.position[0] = x + cosF(a1) * r1;
        p.position[1] = y + sinF(a1) * r1;

        float a2 = u3 * 2.0f * 3.141592f;
        float s = u4 * speedSpread;
        p.velocity[0] = vx + cosF(a2) * s;
        p.velocity[1] = vy + sinF(a2) * s;

        p.radius = size;
        p.life = life;
        p.lifeLeft = life;
        p.shown[0] = r;
        p.shown[1] = g;
        p.shown[2] = b;
        p.alpha = a; // shown[3] stays 0 (a free slot's) until the first update

        cursor = (cursor + 1) % kSlots;
    }
}

void ParticlePool::update() {
    for (int i = 0; i < highWater; ++i) {
        Particle& p = slots[i];
        if (p.lifeLeft == 0) continue;
        p.lifeLeft -= 1;
        p.position[0] += p.velocity[0];
        p.position[1] += p.velocity[1];
        p.shown[3] = p.alpha * static_cast<float>(p.lifeLeft) / static_cast<float>(p.life);
    }
}

namespace {
// The slots of one draw call. GL reads client arrays during the call, so
// every pool's drawing shares this one.
uint16_t batchIndices[ParticlePool::kSlots];

// Point size is half the particle's size, in pixels.
void flushBatch(float size, const uint16_t* indices, int count) {
    display().pointSize(size * 0.5f);
    glDrawElements(GL_POINTS, count, GL_UNSIGNED_SHORT, indices);
}
} // namespace

void ParticlePool::draw() {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(Particle), slots[0].position);
    glColorPointer(4, GL_FLOAT, sizeof(Particle), slots[0].shown);

    // One draw call per run of equal sizes in slot order.
    float size = 1.0f;
    int batch = 0;
    for (int i = 0; i < highWater; ++i) {
        const Particle& p = slots[i];
        if (p.lifeLeft == 0) continue;
        if (p.radius != size) {
            if (batch != 0) flushBatch(size, batchIndices, batch);
            batch = 0;
            size = p.radius;
        }
        batchIndices[batch++] = static_cast<uint16_t>(i);
    }
    flushBatch(size, batchIndices, batch);

    glDisableClientState(GL_COLOR_ARRAY);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
