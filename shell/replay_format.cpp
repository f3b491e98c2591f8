/*
 * Turns a recording into the bytes of a replay file and back. ReplayEncoder folds equal
 * neighbouring words into runs in the caller's buffer, and writeReplayHeader lays out the fixed
 * header that goes in front of them. On the way back readReplay checks the header and walks the
 * runs, and ReplayCursor then hands out one word per update from the same bytes. Both go through
 * readRun, so checking and playing agree on where a run ends.
 */
#include "shell/replay_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/game.h"

namespace {

// Shifts, not a copy of the integer, fix the byte order on any machine and need no alignment:
// 0x0401 is stored as 01 04.
void put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, uint32_t v) {
    for (int b = 0; b < 4; ++b)
        p[b] = static_cast<unsigned char>(v >> (8 * b));
}

void put64(unsigned char* p, uint64_t v) {
    for (int b = 0; b < 8; ++b)
        p[b] = static_cast<unsigned char>(v >> (8 * b));
}

unsigned get16(const unsigned char* p) {
    return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
}

uint32_t get32(const unsigned char* p) {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b)
        v |= static_cast<uint32_t>(p[b]) << (8 * b);
    return v;
}

uint64_t get64(const unsigned char* p) {
    uint64_t v = 0;
    for (int b = 0; b < 8; ++b)
        v |= static_cast<uint64_t>(p[b]) << (8 * b);
    return v;
}

// One run at `at`: its word and its count. Returns the bytes it took, 0 when
// the count is cut short or longer than 5 bytes.
std::size_t readRun(const unsigned char* data, std::size_t size, std::size_t at, unsigned& word,
                    uint32_t& count) {
    // Needs at <= size, or the unsigned difference wraps; both callers come here only with at <
    // size. The shortest run is three bytes, two of word and one of count.
    if (size - at < 3) return 0;
    word = get16(data + at);
    uint64_t value = 0;
    // The count comes seven bits at a time, lowest first, and a clear top bit ends it. Bytes AC 02
    // give 0x2C + (2 << 7) = 44 + 256 = 300, and the run took 3 + 1 = 4 bytes.
    for (std::size_t i = 0; i < 5 && at + 2 + i < size; ++i) {
        const unsigned char byte = data[at + 2 + i];
        value |= static_cast<uint64_t>(byte & 0x7Fu) << (7 * i);
        if (!(byte & 0x80u)) {
            // Five groups carry 35 bits, so a count can end in time and still not fit 32 bits.
            if (value > 0xFFFFFFFFu) return 0;
            count = static_cast<uint32_t>(value);
            return 3 + i;
        }
    }
    return 0;
}

// Returns false every time, so a check can set the fault and leave in one statement. Text past 199
// characters is cut.
__attribute__((format(printf, 2, 3))) bool say(std::string& fault, const char* format, ...) {
    char line[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fault = line;
    return false;
}

} // namespace

unsigned replayWordBits() {
    return KEY_LEFT | KEY_UP | KEY_RIGHT | KEY_DOWN | KEY_Z | KEY_X | KEY_V | KEY_SPACE | KEY_ESC |
           kReplayHoverBit;
}

// The offsets here and in readReplay must change together. A slot of -1 is stored as FF FF FF FF
// and comes back through the cast to int32_t.
void writeReplayHeader(const ReplayHeader& h, unsigned char out[kReplayHeaderBytes]) {
    std::memset(out, 0, kReplayHeaderBytes);
    std::memcpy(out, kReplayMagic, 4);
    put16(out + 4, kReplayFormatVersion);
    put16(out + 6, kReplayHeaderBytes);
    std::memcpy(out + 8, h.gameVersion, sizeof h.gameVersion);
    put32(out + 24, h.playSettings);
    put32(out + 28, h.startFlags);
    for (int i = 0; i < 4; ++i)
        put32(out + 32 + 4 * i, h.random[i]);
    put64(out + 48, h.startDigest);
    put32(out + 56, h.leadUpdates);
    put32(out + 60, h.updates);
    put32(out + 64, static_cast<uint32_t>(h.score));
    put32(out + 68, static_cast<uint32_t>(h.slot));
    put32(out + 72, h.endState);
    put32(out + 76, h.dataBytes);
    put64(out + 80, h.finalDigest);
}

void ReplayEncoder::start(unsigned char* buffer, std::size_t bytes) {
    data = buffer;
    capacity = bytes;
    used = 0;
    updates = 0;
    full = false;
    word = 0;
    count = 0;
}

void ReplayEncoder::add(unsigned w) {
    if (full) return;
    // At the largest 32-bit count a new run is opened with the same word, so count never wraps to
    // 0, which stands for no open run.
    if (count > 0 && w == word && count < 0xFFFFFFFFu) {
        ++count;
        ++updates;
        return;
    }
    // A run that does not fit sets full; the new word is then dropped uncounted, and every later
    // add returns at once.
    if (count > 0 && !finish()) return;
    word = w;
    count = 1;
    ++updates;
}

bool ReplayEncoder::finish() {
    if (full) return false;
    if (count == 0) return true;
    // Two bytes of word and at most five of count, since 32 bits need five groups of seven.
    unsigned char run[7];
    put16(run, word);
    std::size_t n = 2;
    uint32_t c = count;
    do {
        run[n] = static_cast<unsigned char>(c & 0x7Fu);
        c >>= 7;
        if (c) run[n] |= 0x80u;
        ++n;
    } while (c);
    // Tested for the whole run, so a run is never written in part.
    if (capacity - used < n) {
        full = true;
        return false;
    }
    std::memcpy(data + used, run, n);
    used += n;
    // With no run open, a second finish writes nothing, and add may go on with a new run.
    count = 0;
    return true;
}

bool readReplay(const unsigned char* bytes, std::size_t size, const char* gameVersion,
                ReplayHeader& h, std::string& fault) {
    if (size >= 4 && std::memcmp(bytes, kReplayMagic, 4) != 0)
        return say(fault, "not a replay (it does not start with KBRP)");
    if (size < 8)
        return say(fault, "truncated: %zu bytes, a replay's header alone is %zu", size,
                   kReplayHeaderBytes);
    // The version is judged before the full header length, so a file of another format is named as
    // such even when it is shorter than 88 bytes.
    const unsigned version = get16(bytes + 4);
    if (version > kReplayFormatVersion)
        return say(fault, "format version %u, newer than the version %d this game reads", version,
                   kReplayFormatVersion);
    if (version != kReplayFormatVersion)
        return say(fault, "unknown format version %u (this game reads version %d)", version,
                   kReplayFormatVersion);
    if (size < kReplayHeaderBytes)
        return say(fault, "truncated: %zu bytes, a replay's header alone is %zu", size,
                   kReplayHeaderBytes);
    if (get16(bytes + 6) != kReplayHeaderBytes)
        return say(fault, "a header of %u bytes, not %zu", get16(bytes + 6), kReplayHeaderBytes);

    // From here h is filled before its fields are checked, so after a fault it can hold refused
    // values; use it only when the result is true.
    std::memcpy(h.gameVersion, bytes + 8, sizeof h.gameVersion);
    h.playSettings = get32(bytes + 24);
    h.startFlags = get32(bytes + 28);
    for (int i = 0; i < 4; ++i)
        h.random[i] = get32(bytes + 32 + 4 * i);
    h.startDigest = get64(bytes + 48);
    h.leadUpdates = get32(bytes + 56);
    h.updates = get32(bytes + 60);
    h.score = static_cast<int32_t>(get32(bytes + 64));
    h.slot = static_cast<int32_t>(get32(bytes + 68));
    h.endState = get32(bytes + 72);
    h.dataBytes = get32(bytes + 76);
    h.finalDigest = get64(bytes + 80);

    // One byte longer than the field: a 16-character version has no NUL of its own, and strcmp
    // needs one.
    char recordedBy[sizeof h.gameVersion + 1] = {};
    std::memcpy(recordedBy, h.gameVersion, sizeof h.gameVersion);
    for (char& c : recordedBy)
        if (c && (c < 0x20 || c > 0x7E)) c = '?';
    if (std::strcmp(recordedBy, gameVersion) != 0)
        return say(fault, "recorded by version %s of the game, this is version %s", recordedBy,
                   gameVersion);
    if (h.playSettings & ~kReplayKeptWhole)
        return say(fault, "play settings 0x%x that this game does not have", h.playSettings);
    if (h.startFlags & ~kReplayStartsRun)
        return say(fault, "start flags 0x%x that this game does not have", h.startFlags);
    if (h.slot < -1 || h.slot > 3) return say(fault, "score slot %d does not exist", h.slot);
    if (h.endState > static_cast<uint32_t>(Title))
        return say(fault, "end state %u does not exist", h.endState);
    const std::size_t held = size - kReplayHeaderBytes;
    if (h.dataBytes > held)
        return say(fault, "says %u bytes of key words, the file holds %zu", h.dataBytes, held);
    if (h.dataBytes < held) return say(fault, "%zu bytes past its key words", held - h.dataBytes);
    if (h.updates == 0) return say(fault, "no update recorded");

    const unsigned char* data = bytes + kReplayHeaderBytes;
    const unsigned known = replayWordBits();
    uint64_t total = 0;
    for (std::size_t at = 0; at < h.dataBytes;) {
        unsigned word = 0;
        uint32_t count = 0;
        const std::size_t took = readRun(data, h.dataBytes, at, word, count);
        if (took == 0) return say(fault, "key words cut short at byte %zu", at);
        if (count == 0) return say(fault, "a run of no updates at byte %zu", at);
        if (word & ~known)
            return say(fault, "a key word with bits no action has (0x%04x) at update %llu", word,
                       static_cast<unsigned long long>(total + 1));
        total += count;
        if (total > h.updates) return say(fault, "more key words than its %u updates", h.updates);
        at += took;
    }
    if (total < h.updates)
        return say(fault, "key words for %llu of its %u updates",
                   static_cast<unsigned long long>(total), h.updates);
    return true;
}

// Keeps the pointer, not the bytes: the buffer must stay unchanged while the cursor is in use.
void ReplayCursor::start(const unsigned char* coded, std::size_t bytes) {
    data = coded;
    size = bytes;
    at = 0;
    word = 0;
    left = 0;
}

bool ReplayCursor::next(unsigned& out) {
    // A count of 0 is skipped here as well, though readReplay refuses it, so --left cannot wrap.
    while (left == 0) {
        if (at >= size) return false;
        const std::size_t took = readRun(data, size, at, word, left);
        if (took == 0) return false;
        at += took;
    }
    --left;
    out = word;
    return true;
}
