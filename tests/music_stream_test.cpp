#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/music_stream.h"
#include "platform/files/data_path.h"
#include "platform/sound/wave_out_recording.h"
#include "support/sound_fixtures.h"

namespace {

constexpr uint32_t kBuffer = 512000;
constexpr uint32_t kCut = 9343908; // 176400 bytes per second * 52.97 s

// Fixture music, encoded once for the whole test program.
struct Files {
    std::string folder = makeScratchFolder();
    std::vector<int16_t> longRef, shortRef, eightRef, loudRef, tinyRef;
    Files() {
        mkdir((folder + "/snd").c_str(), 0755);
        // a chirp and a slower tone: no two stretches sound alike
        auto music = [](int f, int c) {
            const double t = f / 44100.0;
            return float(0.35 * std::sin(6.2831853 * (200.0 + 15.0 * t) * t * (c + 1)) +
                         0.2 * std::sin(6.2831853 * 3.1 * t + c));
        };
        writeOgg(folder + "/snd/long.ogg", 54 * 44100, music);
        writeOgg(folder + "/snd/short.ogg", 44100, music);
        writeOgg(folder + "/snd/eight.ogg", 8 * 44100, music);
        writeOgg(folder + "/snd/loud.ogg", 44100, [](int f, int) {
            return (f / 50) % 2 ? 1.6f : -1.6f; // clips at both ends when decoded
        });
        writeOgg(folder + "/snd/tiny.ogg", 1, music); // one stereo frame
        writeBytes(folder + "/snd/garbage.ogg", std::vector<uint8_t>(5000, 'x'));
        mkdir((folder + "/snd/folder.ogg").c_str(), 0755);
        mkfifo((folder + "/snd/fifo.ogg").c_str(), 0644); // opening it would block
        longRef = decodeOgg(folder + "/snd/long.ogg");
        shortRef = decodeOgg(folder + "/snd/short.ogg");
        eightRef = decodeOgg(folder + "/snd/eight.ogg");
        loudRef = decodeOgg(folder + "/snd/loud.ogg");
        tinyRef = decodeOgg(folder + "/snd/tiny.ogg");
    }
};

const Files& files() {
    static Files f;
    return f;
}

// The decoded bytes from `from` on, at volume 0.8, truncated and clamped,
// in the host's order.
std::vector<uint8_t> scaled(const std::vector<int16_t>& ref, size_t from, size_t count) {
    std::vector<int16_t> out;
    const double volume = double(0.8f);
    for (size_t i = from / 2; i < (from + count) / 2; i++) {
        double v = volume * ref.at(i);
        v = v > 32767 ? 32767 : (v < -32768 ? -32768 : v);
        out.push_back(int16_t(v));
    }
    return host16(out);
}

std::vector<uint8_t> bytesOf(const WaveHeader& h) {
    return std::vector<uint8_t>(h.data, h.data + h.bufferLength);
}

class MusicStreamTest : public testing::Test {
  protected:
    RecordingWaveBackend recording;

    void SetUp() override {
        setWaveBackend(&recording);
        setDataFolder(files().folder);
    }
    void TearDown() override {
        setWaveBackend(nullptr);
        setDataFolder("");
    }

    void setBytes(uint32_t bytes) { recording.setPosition(0, WaveTimeSamples, bytes / 4); }

    // Everything queued so far, in order.
    std::vector<uint8_t> streamed() const {
        std::vector<uint8_t> out;
        for (const auto& w : recording.writes)
            out.insert(out.end(), w.bytes.begin(), w.bytes.end());
        return out;
    }
    size_t streamedBytes() const {
        size_t n = 0;
        for (const auto& w : recording.writes)
            n += w.bytes.size();
        return n;
    }
    // Plays on as a device that has played all it was given: every update
    // is late and finishes a buffer.
    void pump(MusicStream& music, size_t bytes) {
        for (int guard = 0; streamedBytes() < bytes && guard < 100000; guard++) {
            setBytes(uint32_t(streamedBytes()));
            music.update();
        }
        ASSERT_GE(streamedBytes(), bytes);
    }
};

TEST_F(MusicStreamTest, CreationPrimesBothBuffersAndTheFirstUpdateQueuesThem) {
    const Files& f = files();
    MusicStream music("\\snd\\long.ogg");
    ASSERT_EQ(recording.streams.size(), 1u);
    const WaveFormat& format = recording.streams[0].format;
    EXPECT_EQ(format.formatTag, 1);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samplesPerSec, 44100u);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.blockAlign, 4);
    EXPECT_EQ(format.avgBytesPerSec, 176400u);
    EXPECT_EQ(recording.streams[0].prepares, 2);
    EXPECT_EQ(recording.streams[0].resets, 1);
    EXPECT_TRUE(recording.writes.empty());
    EXPECT_EQ(bytesOf(music.headers[0]), scaled(f.longRef, 0, kBuffer));
    EXPECT_EQ(bytesOf(music.headers[1]), scaled(f.longRef, kBuffer, kBuffer));
    EXPECT_EQ(music.decodedBytes, 2 * kBuffer);

    music.update();
    ASSERT_EQ(recording.writes.size(), 2u);
    EXPECT_EQ(recording.writes[0].header, &music.headers[0]);
    EXPECT_EQ(recording.writes[1].header, &music.headers[1]);
    EXPECT_EQ(music.phase, 1);
}

TEST_F(MusicStreamTest, RefillsOneReadPerFrameUntilPlaybackRunsLate) {
    const Files& f = files();
    MusicStream music("snd/long.ogg");
    music.update();
    setBytes(kBuffer - 4); // the first buffer has not finished
    music.update();
    EXPECT_EQ(music.fillOffset, 0u);

    setBytes(kBuffer);
    music.update();
    EXPECT_GT(music.fillOffset, 0u);
    EXPECT_LE(music.fillOffset, 4096u);
    const uint32_t first = music.fillOffset;
    music.update();
    EXPECT_GT(music.fillOffset, first);
    EXPECT_LE(music.fillOffset, first + 4096u);
    EXPECT_EQ(recording.writes.size(), 2u);

    setBytes(kBuffer * 7 / 4); // 1.75 buffers played: finish it at once
    music.update();
    ASSERT_EQ(recording.writes.size(), 3u);
    EXPECT_EQ(recording.writes[2].bytes, scaled(f.longRef, 2 * kBuffer, kBuffer));
    EXPECT_EQ(music.queuedBytes, kBuffer);
    EXPECT_EQ(music.current, 1);
    EXPECT_EQ(music.fillOffset, 0u);
}

TEST_F(MusicStreamTest, PositionIsTakenInWhateverUnitTheDeviceAnswers) {
    struct Case {
        int unit;
        uint32_t value;
        uint32_t bytes;
        bool ready;
    };
    const std::vector<Case> cases = {
        {WaveTimeSamples, 127999, 511996, false}, {WaveTimeSamples, 128000, 512000, true},
        {WaveTimeMs, 2902, 511912, false},        {WaveTimeMs, 2903, 512089, true},
        {WaveTimeBytes, 511999, 511999, false},   {WaveTimeBytes, 512000, 512000, true},
        {WaveTimeOther, 5, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " value " << c.value);
        recording.writes.clear();
        MusicStream music("snd/long.ogg");
        music.update();
        recording.setPosition(int(recording.streams.size()) - 1, c.unit, c.value);
        music.update();
        EXPECT_EQ(music.playPos, c.bytes);
        EXPECT_EQ(music.fillOffset > 0 || recording.writes.size() > 2, c.ready);
    }
}

TEST_F(MusicStreamTest, LoopEndCutsAtItsByteAndGoesOnFromLoopStart) {
    const Files& f = files();
    MusicStream music("snd/long.ogg");
    music.loopStart = 0.0;
    music.loopEnd = 52.97;
    music.update();
    pump(music, kCut + 600000);
    const std::vector<uint8_t> out = streamed();
    EXPECT_TRUE(std::vector<uint8_t>(out.begin(), out.begin() + kCut) ==
                scaled(f.longRef, 0, kCut));
    EXPECT_TRUE(std::vector<uint8_t>(out.begin() + kCut, out.begin() + kCut + 500000) ==
                scaled(f.longRef, 0, 500000));
}

TEST_F(MusicStreamTest, LoopEndZeroPlaysToTheEndThenFromLoopStart) {
    const Files& f = files();
    MusicStream music("snd/eight.ogg");
    music.loopStart = 1.0;
    const size_t end = f.eightRef.size() * 2, start = 176400;
    ASSERT_EQ(end, 8u * 176400u);
    music.update();
    pump(music, end + 2 * (end - start));
    const std::vector<uint8_t> out = streamed();
    EXPECT_TRUE(std::vector<uint8_t>(out.begin(), out.begin() + end) == scaled(f.eightRef, 0, end));
    for (int loop = 0; loop < 2; loop++) {
        const size_t at = end + loop * (end - start);
        EXPECT_TRUE(std::vector<uint8_t>(out.begin() + at, out.begin() + at + (end - start)) ==
                    scaled(f.eightRef, start, end - start))
            << "loop " << loop;
    }
}

TEST_F(MusicStreamTest, LoopPointsMovedMidSectionApplyAtTheNextLoop) {
    const Files& f = files();
    MusicStream music("snd/long.ogg");
    music.loopStart = 0.0;
    music.loopEnd = 52.97;
    music.update();
    pump(music, 20 * 176400);
    music.loopStart = music.loopEnd; // the boss section: play on, loop from 52.97 s
    music.loopEnd = 0.0;
    const size_t end = f.longRef.size() * 2;
    pump(music, end + 2 * (end - kCut));
    const std::vector<uint8_t> out = streamed();
    EXPECT_TRUE(std::vector<uint8_t>(out.begin(), out.begin() + end) == scaled(f.longRef, 0, end))
        << "no jump at 52.97 s";
    EXPECT_TRUE(std::vector<uint8_t>(out.begin() + end, out.begin() + end + (end - kCut)) ==
                scaled(f.longRef, kCut, end - kCut));
}

// The game's own music through the refill path, as the game drives it: the
// device plays about 17 ms per update and never more than it was given. The
// decoder returns short reads at its page ends; none of them may pass for the
// loop end. The stream must match the decoder's samples everywhere, across
// the main loop (back to 0 at 52.97 s) and the boss section's (the end of the
// file back to 52.97 s).
TEST_F(MusicStreamTest, BuiltMusicLoopsOnTheExactSample) {
    setDataFolder(KESTRO_BUILD_DIR);
    const std::vector<int16_t> ref = decodeOgg(std::string(KESTRO_BUILD_DIR) + "/snd/bgm.ogg");
    const size_t end = ref.size() * 2, second = 176400;
    ASSERT_GT(end, size_t(kCut) + second);
    MusicStream music("snd/bgm.ogg");
    music.loopStart = 0.0;
    music.loopEnd = 52.97;
    music.update();
    uint32_t played = 0; // the device's position only ever moves on
    auto playAlong = [&](size_t bytes) {
        for (int guard = 0; streamedBytes() < bytes && guard < 1000000; guard++) {
            played = uint32_t(std::min<size_t>(played + 3000, streamedBytes()));
            setBytes(played);
            music.update();
        }
        ASSERT_GE(streamedBytes(), bytes);
    };
    playAlong(kCut + second);
    music.loopStart = music.loopEnd; // as the boss section does, a while after the loop
    music.loopEnd = 0.0;
    playAlong(kCut + end + second);

    std::vector<uint8_t> expected = scaled(ref, 0, kCut);
    for (const auto& part : {scaled(ref, 0, end), scaled(ref, kCut, second)})
        expected.insert(expected.end(), part.begin(), part.end());
    const std::vector<uint8_t> out = streamed();
    const auto differ = std::mismatch(expected.begin(), expected.end(), out.begin());
    EXPECT_TRUE(differ.first == expected.end())
        << "first difference at stream frame " << (differ.first - expected.begin()) / 4
        << " (main loop at " << kCut / 4 << ", boss loop at " << (kCut + end) / 4 << ")";
}

// ESC to the title: no more refills. What is queued plays on as before; then,
// instead of dropping to silence in one sample, the music goes on 10 ms more
// fading to 0. Once the device has played everything there is nothing to fade.
TEST_F(MusicStreamTest, FinishedMusicPlaysOutWhatIsQueuedThenFades) {
    const Files& f = files();
    for (bool ranDry : {false, true}) {
        SCOPED_TRACE(ranDry ? "already ran dry" : "still playing");
        recording.writes.clear();
        MusicStream music("snd/long.ogg");
        const int stream = int(recording.streams.size()) - 1;
        music.update();
        uint32_t played = 0;
        for (int frame = 0; frame < 400; frame++) { // 6.8 s: a refill is under way
            played += 3000;
            recording.setPosition(stream, WaveTimeSamples, played / 4);
            music.update();
        }
        ASSERT_GT(music.fillOffset, 0u);
        const size_t queued = streamedBytes();
        if (ranDry) recording.setPosition(stream, WaveTimeSamples, uint32_t(queued / 4));
        music.finish();
        music.finish();
        EXPECT_EQ(music.update(), 0);
        const std::vector<uint8_t> out = streamed();
        ASSERT_TRUE(std::vector<uint8_t>(out.begin(), out.begin() + queued) ==
                    scaled(f.longRef, 0, queued));
        if (ranDry) {
            EXPECT_EQ(out.size(), queued);
            continue;
        }
        ASSERT_EQ(out.size(), queued + 441 * 4) << "one 10 ms fade after the queued music";
        std::vector<int16_t> heard = samples16(out);
        const int own = largestStep(samples16(scaled(f.longRef, 0, queued)), 2);
        heard.insert(heard.end(), {0, 0}); // silence after it
        EXPECT_LE(largestStep(heard, 2, queued / 4 - 1), own) << "no click where the music ends";
    }
}

// A new run or the game's end resets the stream: what still sounds fades.
TEST_F(MusicStreamTest, ResetWhileSoundingFadesFromWhereItPlays) {
    const Files& f = files();
    for (uint32_t at : {300000u, 2 * kBuffer}) {
        SCOPED_TRACE(at);
        recording.writes.clear();
        recording.fades.clear();
        {
            MusicStream music("snd/long.ogg");
            music.update();
            recording.setPosition(int(recording.streams.size()) - 1, WaveTimeSamples, at / 4);
        }
        if (at == 2 * kBuffer) {
            EXPECT_TRUE(recording.fades.empty()) << "all played: nothing sounds";
            continue;
        }
        ASSERT_EQ(recording.fades.size(), 1u);
        EXPECT_EQ(recording.fades[0].frame, at / 4);
        std::vector<int16_t> heard = samples16(scaled(f.longRef, 0, at));
        const int own = largestStep(heard, 2);
        const std::vector<int16_t> fade = samples16(recording.fades[0].bytes);
        ASSERT_EQ(fade.size(), 441u * 2);
        heard.insert(heard.end(), fade.begin(), fade.end());
        heard.insert(heard.end(), {0, 0});
        EXPECT_LE(largestStep(heard, 2, at / 4 - 1), own);
    }
}

TEST_F(MusicStreamTest, ShortFileLoopsInsideEachBuffer) {
    const Files& f = files();
    const uint32_t length = uint32_t(f.shortRef.size() * 2);
    ASSERT_EQ(length, 176400u);
    MusicStream music("snd/short.ogg");
    EXPECT_EQ(bytesOf(music.headers[0]), scaled(f.shortRef, 0, length));
    EXPECT_EQ(bytesOf(music.headers[1]), scaled(f.shortRef, 0, length));
    music.update();

    setBytes(length * 7 / 4); // late: buffer 0 fills with four passes of the file
    music.update();
    ASSERT_EQ(recording.writes.size(), 3u);
    std::vector<uint8_t> looped;
    for (int i = 0; i < 3; i++) {
        const auto once = scaled(f.shortRef, 0, length);
        looped.insert(looped.end(), once.begin(), once.end());
    }
    const auto tail = scaled(f.shortRef, 0, kBuffer - 2 * length);
    std::vector<uint8_t> expected(looped.begin(), looped.begin() + 2 * length);
    expected.insert(expected.end(), tail.begin(), tail.end());
    const std::vector<uint8_t> refill = recording.writes[2].bytes;
    EXPECT_TRUE(refill.size() == kBuffer &&
                std::vector<uint8_t>(refill.begin(), refill.begin() + 2 * length) ==
                    std::vector<uint8_t>(looped.begin(), looped.begin() + 2 * length));
    EXPECT_TRUE(std::vector<uint8_t>(refill.begin() + 2 * length, refill.end()) == tail);

    // Buffer 1 plays from 176400 to 352800 bytes: it must not be rewritten
    // before then, though the refilled buffer 0 was longer than its first fill.
    const std::vector<uint8_t> playing = bytesOf(music.headers[1]);
    setBytes(2 * length - 400);
    music.update();
    EXPECT_EQ(music.fillOffset, 0u);
    EXPECT_EQ(bytesOf(music.headers[1]), playing);
    setBytes(2 * length);
    music.update();
    EXPECT_GT(music.fillOffset, 0u);
}

TEST_F(MusicStreamTest, VolumeTruncatesAndClamps) {
    const Files& f = files();
    MusicStream music("snd/loud.ogg");
    const int16_t* samples = reinterpret_cast<const int16_t*>(music.headers[0].data);
    bool top = false, bottom = false;
    for (size_t i = 0; i < f.loudRef.size(); i++) {
        if (f.loudRef[i] == 32767) {
            top = true;
            EXPECT_EQ(samples[i], 26213);
        }
        if (f.loudRef[i] == -32768) {
            bottom = true;
            EXPECT_EQ(samples[i], -26214);
        }
    }
    EXPECT_TRUE(top && bottom) << "the fixture reaches both ends of the range";
    EXPECT_EQ(bytesOf(music.headers[0]), scaled(f.loudRef, 0, f.loudRef.size() * 2));
}

TEST_F(MusicStreamTest, FileThatCannotBeOpenedDoesNothing) {
    alarm(10); // a blocked open ends the test instead of hanging it
    for (const char* name : {"snd/none.ogg", "snd/garbage.ogg", "snd/folder.ogg", "snd/fifo.ogg"}) {
        SCOPED_TRACE(name);
        {
            MusicStream music(name);
            EXPECT_EQ(music.update(), 0);
            EXPECT_EQ(music.update(), 0);
        }
        EXPECT_TRUE(recording.streams.empty());
        EXPECT_EQ(recording.failedCalls, 0);
    }
    alarm(0);
}

TEST_F(MusicStreamTest, LoopStartPastTheEndStillReturnsEveryFrame) {
    const Files& f = files();
    MusicStream music("snd/short.ogg");
    music.loopStart = 1000.0;
    music.update();
    for (int i = 0; i < 3; i++) {
        setBytes(kBuffer * 2);
        EXPECT_EQ(music.update(), 0);
    }
    // the one pass of the file that was left, and nothing since
    EXPECT_EQ(music.fillOffset, uint32_t(f.shortRef.size() * 2));
    EXPECT_EQ(recording.writes.size(), 2u);
}

// One frame of sound loops back after every 4 bytes: a late update must not
// seek a hundred thousand times to fill the whole buffer in one frame. The
// buffer fills over the following frames with the same looped frame.
TEST_F(MusicStreamTest, TinyFileFillsALateBufferOverSeveralFrames) {
    const Files& f = files();
    ASSERT_EQ(f.tinyRef.size(), 2u);
    MusicStream music("snd/tiny.ogg");
    EXPECT_EQ(music.headers[0].bufferLength, 4u);
    music.update();
    uint32_t before = 0;
    for (int frame = 0; frame < 3; frame++) {
        setBytes(8); // both 4-byte buffers have played: late
        EXPECT_EQ(music.update(), 0);
        EXPECT_GT(music.fillOffset, before);
        EXPECT_LT(music.fillOffset - before, 4096u);
        before = music.fillOffset;
    }
    EXPECT_EQ(recording.writes.size(), 2u);
    const std::vector<uint8_t> frame = scaled(f.tinyRef, 0, 4);
    for (uint32_t at = 0; at < music.fillOffset; at += 4) {
        ASSERT_TRUE(std::equal(frame.begin(), frame.end(), music.headers[0].data + at))
            << "at byte " << at;
    }
}

} // namespace
