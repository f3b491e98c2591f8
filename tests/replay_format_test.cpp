/*
 * Codes key words into a replay file in memory and reads them back, fixing both the byte layout
 * and the refusals. After a header of fixed size come runs, each a two-byte key word and the
 * number of updates it lasted, seven bits to a count byte. The encoder's totals are final only
 * after finish, and they fill the header. readReplay checks header and runs together, then a
 * cursor expands the runs into one word per update. The refusal cases spoil a good file at fixed
 * offsets, so a change of layout must be followed there too.
 */
#include "shell/replay_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game.h"

namespace {

const char* const kVersion = "1.1.0";

// A whole file holding `words`, coded into a buffer of `capacity` bytes.
std::vector<unsigned char> replayFile(const std::vector<unsigned>& words,
                                      std::size_t capacity = 4096) {
    std::vector<unsigned char> data(capacity);
    ReplayEncoder encoder;
    encoder.start(data.data(), data.size());
    for (unsigned w : words)
        encoder.add(w);
    // The last run is still open until finish writes it, so used must not be read before this.
    EXPECT_TRUE(encoder.finish());
    ReplayHeader h;
    // strncpy fills the rest of the field with zeros, so a short version leaves no stray bytes in
    // the header.
    std::strncpy(h.gameVersion, kVersion, sizeof h.gameVersion);
    h.startFlags = kReplayStartsRun;
    h.random[0] = 0x12345678u;
    h.random[3] = 0xCAFEF00Du;
    h.startDigest = 0x0123456789ABCDEFull;
    h.updates = encoder.updates;
    h.score = 4210;
    h.slot = 2;
    h.endState = GameClear;
    h.dataBytes = static_cast<uint32_t>(encoder.used);
    h.finalDigest = 0xFEDCBA9876543210ull;
    std::vector<unsigned char> file(kReplayHeaderBytes);
    writeReplayHeader(h, file.data());
    // Only the used bytes go in, not the whole capacity: readReplay refuses a file with bytes past
    // its key words.
    file.insert(file.end(), data.begin(), data.begin() + static_cast<long>(encoder.used));
    return file;
}

// Runs of one, of 127 and 128 (one and two count bytes) and of 20000 (three).
std::vector<unsigned> sampleWords() {
    std::vector<unsigned> words = {KEY_SPACE, 0, KEY_UP | KEY_Z};
    // The hover bit makes this word differ from the one before it, so a new run starts instead of
    // the old one growing to 128.
    words.insert(words.end(), 127, KEY_UP | KEY_Z | kReplayHoverBit);
    words.insert(words.end(), 128, KEY_LEFT);
    // Two count bytes reach 16383 (14 bits), so 20000 needs a third.
    words.insert(words.end(), 20000, KEY_ESC | KEY_V | KEY_X | KEY_RIGHT | KEY_DOWN);
    return words;
}

TEST(ReplayFormat, WordsAndHeaderComeBackAsRecorded) {
    const std::vector<unsigned> words = sampleWords();
    // Four runs have a one-byte count (the three single words and the 127), so the runs take 6 * 2
    // + 4 + 2 + 3 = 21 bytes.
    const std::vector<unsigned char> file = replayFile(words);
    // Six runs: three of one count byte, one of two, one of three.
    EXPECT_EQ(file.size(), kReplayHeaderBytes + 6 * 2 + 4 * 1 + 2 + 3);

    ReplayHeader h;
    std::string fault;
    ASSERT_TRUE(readReplay(file.data(), file.size(), kVersion, h, fault)) << fault;
    EXPECT_STREQ(h.gameVersion, kVersion);
    EXPECT_EQ(h.startFlags, kReplayStartsRun);
    EXPECT_EQ(h.random[0], 0x12345678u);
    EXPECT_EQ(h.random[3], 0xCAFEF00Du);
    EXPECT_EQ(h.startDigest, 0x0123456789ABCDEFull);
    // updates counts words, not runs: 3 + 127 + 128 + 20000 = 20258 here.
    EXPECT_EQ(h.updates, words.size());
    EXPECT_EQ(h.score, 4210);
    EXPECT_EQ(h.slot, 2);
    EXPECT_EQ(h.endState, static_cast<uint32_t>(GameClear));
    EXPECT_EQ(h.finalDigest, 0xFEDCBA9876543210ull);

    ReplayCursor cursor;
    cursor.start(file.data() + kReplayHeaderBytes, h.dataBytes);
    std::vector<unsigned> back;
    unsigned w;
    while (cursor.next(w))
        back.push_back(w);
    EXPECT_EQ(back, words);
}

TEST(ReplayFormat, AFullBufferSaysSoAndKeepsWhatFitted) {
    std::vector<unsigned char> data(8);
    ReplayEncoder encoder;
    encoder.start(data.data(), data.size());
    for (unsigned w : {1u, 2u, 3u, 4u})
        encoder.add(w); // three runs fit in 8 bytes, the fourth does not
    EXPECT_FALSE(encoder.finish());
    EXPECT_TRUE(encoder.full);
    // A run of one word takes three bytes, so two whole runs make 6 and a third would end at 9,
    // past the buffer. Nothing of a run that does not fit is counted in used.
    EXPECT_EQ(encoder.used, 6u);
}

// Every fault a file can have, each named in its one line.
TEST(ReplayFormat, BadFilesAreRefusedWithWhatIsWrong) {
    // The two UPs merge, so the runs start at data bytes 0, 3 and 6, with their counts at 2, 5 and
    // 8. The cases below rely on this: byte 3 is the low half of UP's word, and the last byte is
    // Z's count, whose high bit promises another byte.
    const std::vector<unsigned char> good = replayFile({KEY_SPACE, KEY_UP, KEY_UP, KEY_Z});
    const std::size_t data = kReplayHeaderBytes;
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so a case can work on its
        // argument and constants alone.
        void (*spoil)(std::vector<unsigned char>&);
        const char* expected;
    } cases[] = {
        {"empty", [](std::vector<unsigned char>& f) { f.clear(); }, "truncated: 0 bytes"},
        {"header cut", [](std::vector<unsigned char>& f) { f.resize(40); }, "truncated: 40 bytes"},
        {"wrong magic", [](std::vector<unsigned char>& f) { f[0] = 'P'; }, "not a replay"},
        {"future version", [](std::vector<unsigned char>& f) { f[4] = 2; },
         "format version 2, newer than the version 1"},
        {"version 0", [](std::vector<unsigned char>& f) { f[4] = 0; }, "unknown format version 0"},
        {"other game version", [](std::vector<unsigned char>& f) { f[10] = '7'; },
         "recorded by version 1.7.0 of the game, this is version 1.1.0"},
        {"unknown play setting", [](std::vector<unsigned char>& f) { f[24] = 2; },
         "play settings 0x2"},
        {"no such slot", [](std::vector<unsigned char>& f) { f[68] = 4; }, "score slot 4"},
        {"length past the end", [](std::vector<unsigned char>& f) { f.pop_back(); },
         "says 9 bytes of key words, the file holds 8"},
        {"bytes past the words", [](std::vector<unsigned char>& f) { f.push_back(0); },
         "1 bytes past its key words"},
        {"unknown key bit", [](std::vector<unsigned char>& f) { f[kReplayHeaderBytes + 3] = 0x40; },
         "bits no action has (0x0040) at update 2"},
        {"no updates", [](std::vector<unsigned char>& f) { std::memset(&f[60], 0, 4); },
         "no update recorded"},
        {"too few updates", [](std::vector<unsigned char>& f) { f[60] = 3; },
         "more key words than its 3 updates"},
        {"too many updates", [](std::vector<unsigned char>& f) { f[60] = 5; },
         "key words for 4 of its 5 updates"},
        {"empty run", [](std::vector<unsigned char>& f) { f[kReplayHeaderBytes + 2] = 0; },
         "a run of no updates at byte 0"},
        {"count cut short", [](std::vector<unsigned char>& f) { f.back() |= 0x80; },
         "key words cut short at byte 6"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        std::vector<unsigned char> file = good;
        c.spoil(file);
        ReplayHeader h;
        std::string fault;
        EXPECT_FALSE(readReplay(file.data(), file.size(), kVersion, h, fault)) << c.name;
        EXPECT_NE(fault.find(c.expected), std::string::npos) << c.name << ": " << fault;
    }
    ReplayHeader h;
    std::string fault;
    // The unspoilt file must still be accepted, or the refusals above would prove nothing about
    // their spoiled bytes.
    EXPECT_TRUE(readReplay(good.data(), good.size(), kVersion, h, fault)) << fault;
    EXPECT_EQ(good.size(), data + 9u); // SPACE, UP x2, Z: three runs
}

} // namespace
