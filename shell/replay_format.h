// A replay file: a fixed header (what the run needs to start the same way,
// and how it ended) followed by the key word of every update, run-length
// coded. All numbers little-endian.
//
//   offset bytes
//    0      4   "KBRP"
//    4      2   format version (1)
//    6      2   header bytes (88)
//    8     16   game version that recorded it, ASCII, NUL-padded
//   24      4   play settings: bits for every setting that changes how the
//               game plays. The game has none; bit 0 is the headless
//               runner's aid that keeps the player's hit points and fuel full.
//   28      4   start flags: bit 0 = the first update starts a run from the
//               title (then nothing before it matters: a run builds its world
//               afresh); without it the words start on a fresh game's title
//   32     16   the shared generator's x, y, z, w before the first update
//   48      8   the world digest before the first update
//   56      4   updates the recording session made before the first one
//   60      4   updates recorded
//   64      4   score at the end (signed)
//   68      4   score slot of the run (0..3), -1 when no run was saved
//   72      4   game state at the end
//   76      4   bytes of coded key words
//   80      8   the world digest after the last update
//   88    ...   runs of (key word: 2 bytes, updates: LEB128, 1 to 5 bytes)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr char kReplayMagic[4] = {'K', 'B', 'R', 'P'};
inline constexpr int kReplayFormatVersion = 1;
inline constexpr std::size_t kReplayHeaderBytes = 88;
// The coded key words of one recording: a run whose keys change on every
// update fills it after about 100 minutes (3 bytes an update).
inline constexpr std::size_t kReplayDataCapacity = 1u << 20;
inline constexpr std::size_t kReplayFileLimit = kReplayHeaderBytes + kReplayDataCapacity;

// A recorded word: the game's key word bits as they are, and the player's
// hover (SHIFT or a shoulder button), which the key word does not carry.
inline constexpr unsigned kReplayHoverBit = 1u << 10;
unsigned replayWordBits(); // every bit an action has

inline constexpr uint32_t kReplayKeptWhole = 1u; // play setting: the runner's aid
inline constexpr uint32_t kReplayStartsRun = 1u; // start flag

struct ReplayHeader {
    char gameVersion[16] = {};
    uint32_t playSettings = 0;
    uint32_t startFlags = 0;
    uint32_t random[4] = {}; // x, y, z, w
    uint64_t startDigest = 0;
    uint32_t leadUpdates = 0;
    uint32_t updates = 0;
    int32_t score = 0;
    int32_t slot = -1;
    uint32_t endState = 0;
    uint32_t dataBytes = 0;
    uint64_t finalDigest = 0;
};

void writeReplayHeader(const ReplayHeader& header, unsigned char out[kReplayHeaderBytes]);

// Run-length codes words into a buffer it does not own; no allocation.
struct ReplayEncoder {
    unsigned char* data = nullptr;
    std::size_t capacity = 0;
    std::size_t used = 0;
    uint32_t updates = 0;
    bool full = false; // a word did not fit: the recording is incomplete
    unsigned word = 0;
    uint32_t count = 0; // updates of `word` not yet written

    void start(unsigned char* buffer, std::size_t bytes);
    void add(unsigned word);
    // Writes the open run; returns false when the buffer was too small.
    bool finish();
};

// Checks a whole file: header, versions, lengths and every coded word. On a
// fault returns false with one line saying what is wrong (without the file's
// name). `gameVersion` is the version this game is.
bool readReplay(const unsigned char* bytes, std::size_t size, const char* gameVersion,
                ReplayHeader& header, std::string& fault);

// Walks the coded words of a file readReplay accepted.
struct ReplayCursor {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    unsigned word = 0;
    uint32_t left = 0; // updates still to give of `word`

    void start(const unsigned char* coded, std::size_t bytes);
    // The next update's word; false once every word has been given.
    bool next(unsigned& out);
};
