/*
 * Drives SoundEffect and SoundBank against a wave backend that records calls, so the tests inspect
 * the bytes, streams and fades an effect would send to the device. The fixture installs the
 * recorder and a scratch data folder before a test loads anything. Most tests then build a small
 * WAVE image, put it under snd, load it into a number of voices and play it. Each play takes the
 * voice at `next` and advances it, and the expected samples follow from volume, pan or distance.
 * The last two tests read the sounds in the build folder instead.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "platform/files/data_path.h"
#include "platform/sound/wave_out_recording.h"
#include "support/sound_fixtures.h"

namespace {

class SoundEffectTest : public testing::Test {
  protected:
    // Declared in the fixture, so it outlives an effect made inside a test body, whose destructor
    // still closes its streams here.
    RecordingWaveBackend recording;
    std::string folder = makeScratchFolder();

    // The backend has to be in place before an effect loads, since loading opens the streams the
    // tests count. The snd folder must exist before put() writes into it.
    void SetUp() override {
        setWaveBackend(&recording);
        setDataFolder(folder);
        mkdir((folder + "/snd").c_str(), 0755);
    }
    void TearDown() override {
        setWaveBackend(nullptr);
        setDataFolder("");
    }
    void put(const char* name, const WaveImage& image) {
        writeBytes(folder + "/snd/" + name, image.bytes);
    }
    // Copies the bytes into int16_t storage instead of casting the pointer, so alignment is no
    // concern. It needs at least one recorded write, made of whole 16-bit samples.
    std::vector<int16_t> lastWrite16() const {
        const std::vector<uint8_t>& b = recording.writes.back().bytes;
        std::vector<int16_t> out(b.size() / 2);
        std::memcpy(out.data(), b.data(), b.size());
        return out;
    }
};

// A 16-bit mono file of constant samples, loaded as stereo for panning.
WaveImage constant16(int16_t value, int frames) {
    return WaveImage()
        .format(16, 1, 1, 22050, 16)
        .chunk("data", pcm16(std::vector<int16_t>(size_t(frames), value)));
}

// With eight voices the ninth play wraps to stream 0, and `next` ends at 9 mod 8 = 1.
TEST_F(SoundEffectTest, VoicesRotateAndTheNinthShotReusesVoiceZero) {
    put("shot.wav", WaveImage().format(18, 1, 1, 22050, 8).chunk("data", {10, 20, 30}));
    SoundEffect shot;
    shot.load(8, "snd\\shot.wav", true);
    ASSERT_TRUE(shot.loaded);
    ASSERT_EQ(recording.streams.size(), 8u);
    for (const auto& s : recording.streams) {
        EXPECT_EQ(s.format.channels, 2);
        EXPECT_EQ(s.prepares, 1);
    }
    for (int i = 0; i < 9; i++)
        shot.play(1.0f);
    ASSERT_EQ(recording.writes.size(), 9u);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(recording.writes[size_t(i)].stream, i);
    EXPECT_EQ(recording.writes[8].stream, 0);
    // The file is mono but loaded for panning, so each sample is doubled into left and right:
    // three bytes become six.
    EXPECT_EQ(recording.writes[8].bytes, (std::vector<uint8_t>{10, 10, 20, 20, 30, 30}));
    EXPECT_EQ(shot.next, 1);
}

// Silence is 128 in 8-bit data and 0 in 16-bit data, so volume scales the offset from that centre.
// At 0.5, 255 gives 127 * 0.5 + 128 = 191.5, cut to 191, while -3 gives -1.5, cut towards zero to
// -1.
TEST_F(SoundEffectTest, PlayScalesAroundTheSampleCentre) {
    put("dam.wav", WaveImage().format(16, 1, 1, 22050, 8).chunk("data", {0, 1, 128, 255}));
    put("hit.wav",
        WaveImage().format(16, 1, 1, 22050, 16).chunk("data", pcm16({-32768, -3, 3, 32767})));
    SoundEffect dam, hit;
    dam.load(4, "snd/dam.wav", false);
    hit.load(4, "snd/hit.wav", false);
    struct Case {
        SoundEffect* effect;
        float volume;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {&dam, 0.0f, {128, 128, 128, 128}},
        {&dam, 0.5f, {64, 64, 128, 191}}, // 0.5 * -127 + 128 = 64.5 truncates to 64
        {&dam, 1.0f, {0, 1, 128, 255}},
        {&hit, 0.0f, host16({0, 0, 0, 0})},
        {&hit, 0.5f, host16({-16384, -1, 1, 16383})},
    };
    for (const Case& c : cases) {
        // Read before each play because the two effects keep separate counters. Both have four
        // voices, hence the modulo 4 below.
        const int before = c.effect->next;
        c.effect->play(c.volume);
        EXPECT_EQ(recording.writes.back().bytes, c.bytes) << "volume " << c.volume;
        EXPECT_EQ(c.effect->next, (before + 1) % 4) << "a silent play still takes a voice";
    }
}

// The first argument is the pan, -1 for left and 1 for right, the second the volume. Left gets
// volume * (1 - pan) / 2 and right volume * (1 + pan) / 2, so pan 0.5 at volume 0.5 turns 20000
// into 2500 and 7500.
TEST_F(SoundEffectTest, PanningGainsFallOnLeftAndRightSamples) {
    put("brake.wav", constant16(20000, 2));
    SoundEffect brake;
    brake.load(4, "snd/brake.wav", true);
    brake.playPanned(-1.0f, 1.0f);
    EXPECT_EQ(lastWrite16(), (std::vector<int16_t>{20000, 0, 20000, 0}));
    brake.playPanned(0.5f, 0.5f); // left 0.125, right 0.375
    EXPECT_EQ(lastWrite16(), (std::vector<int16_t>{2500, 7500, 2500, 7500}));

    const size_t writes = recording.writes.size();
    const int next = brake.next;
    brake.playPanned(0.3f, 0.0f);
    EXPECT_EQ(recording.writes.size(), writes) << "volume 0 uses no voice";
    EXPECT_EQ(brake.next, next);
}

// The expected gain is (1 - distance / 4500) squared: 2250 gives 0.25. A centred source splits it
// over both sides, 20000 * 0.25 / 2 = 2500, while one fully to the side puts the whole 5000 in one
// channel. Height is left out of the distance, as the first case shows.
TEST_F(SoundEffectTest, PlayAtFadesWithTheSquareOfDistanceAndPansBySide) {
    put("brake.wav", constant16(20000, 1));
    SoundEffect brake;
    brake.load(4, "snd/brake.wav", true);
    const float side[2] = {0.0f, -1.0f}; // facing +x: right is -y
    const float listener[3] = {100.0f, 200.0f, 50.0f};
    struct Case {
        const char* name;
        float source[3];
        bool plays;
        int16_t left, right;
    };
    const std::vector<Case> cases = {
        {"same place, other height: centred, full", {100, 200, 900}, true, 10000, 10000},
        {"2250 ahead: gain 0.25, centred", {2350, 200, 50}, true, 2500, 2500},
        {"2250 to the right", {100, -2050, 50}, true, 0, 5000},
        {"2250 to the left", {100, 2450, 50}, true, 5000, 0},
        {"4500 away: silent", {4600, 200, 50}, false, 0, 0},
        {"beyond 4500: silent", {100, 9000, 50}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is taken per case because a silent case must add no write, and lastWrite16()
        // would then return the previous case's samples.
        const size_t writes = recording.writes.size();
        brake.playAt(side, c.source, listener);
        ASSERT_EQ(recording.writes.size(), writes + (c.plays ? 1 : 0));
        if (c.plays) {
            EXPECT_EQ(lastWrite16(), (std::vector<int16_t>{c.left, c.right}));
        }
    }
}

// A newer play on a voice that still sounds cuts the old one short: the old
// one fades over 10 ms beside the new instead of stopping dead. A voice that
// has played out leaves nothing to fade.
TEST_F(SoundEffectTest, VoiceCutShortFadesBesideTheNewPlay) {
    // A fifth of a second of 440 Hz at 22050 samples per second. Neighbouring samples differ by
    // about 1500 at most, which gives the test its measure of a smooth signal.
    std::vector<int16_t> tone(4410);
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = int16_t(12000 * std::sin(6.2831853 * 440.0 * double(i) / 22050.0));
    put("hit.wav", WaveImage().format(16, 1, 1, 22050, 16).chunk("data", pcm16(tone)));
    const int own = largestStep(tone, 1);
    // The cut comes before a sample has sounded, in the middle, and exactly at the end, where
    // there is nothing left to fade.
    for (uint32_t at : {0u, 1234u, 4410u}) {
        SCOPED_TRACE(at);
        recording.fades.clear();
        SoundEffect hit;
        // One voice, so the second play has to reuse the one that is still sounding.
        hit.load(1, "snd/hit.wav", false);
        // The recorder keeps the streams of earlier rounds, so this round's stream is the last
        // one.
        const int stream = int(recording.streams.size()) - 1;
        hit.play(1.0f);
        recording.setPosition(stream, WaveTimeSamples, at); // `at` samples have sounded
        hit.play(1.0f);
        if (at == tone.size()) {
            EXPECT_TRUE(recording.fades.empty());
            continue;
        }
        ASSERT_EQ(recording.fades.size(), 1u);
        EXPECT_EQ(recording.fades[0].frame, at);
        // what sounds: the old play up to `at`, then the new one beside the fade
        std::vector<int16_t> heard(tone.begin(), tone.begin() + at);
        std::vector<int16_t> after(tone);
        const std::vector<int16_t> fade = samples16(recording.fades[0].bytes);
        // 10 ms at 22050 samples per second is 220.5, cut to 220.
        ASSERT_EQ(fade.size(), 220u);
        for (size_t i = 0; i < fade.size(); i++)
            after[i] = int16_t(after[i] + fade[i]);
        heard.insert(heard.end(), after.begin(), after.end());
        // Where the fade and the new play overlap, their slopes can add up, so twice the tone's
        // own step is allowed. A hard cut near a peak would jump much further.
        EXPECT_LE(largestStep(heard, 1), 2 * own) << "no step beyond the two sounds' own";
    }
}

// The failed load must open no stream, and both kinds of play must then be harmless no-ops.
TEST_F(SoundEffectTest, MissingFileWarnsOnceAndStaysSilent) {
    SoundEffect item;
    testing::internal::CaptureStderr();
    item.load(4, "snd/item.wav", false);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "/item.wav: WAVEファイルを開けません\n");
    EXPECT_FALSE(item.loaded);
    EXPECT_TRUE(recording.streams.empty());
    item.play(1.0f);
    item.playPanned(0.0f, 1.0f);
    EXPECT_TRUE(recording.writes.empty());
}

TEST_F(SoundEffectTest, TeardownStopsAndClosesEveryVoiceOnce) {
    // The inner scope ends the effect's life before the checks, so its destructor has run. One
    // voice of four was played, yet the counts are the same for the idle ones.
    put("can.wav", constant16(5, 4));
    {
        SoundEffect can;
        can.load(4, "snd/can.wav", false);
        can.play(1.0f);
    }
    ASSERT_EQ(recording.streams.size(), 4u);
    for (const auto& s : recording.streams) {
        EXPECT_FALSE(s.open);
        EXPECT_EQ(s.resets, 1);
        EXPECT_EQ(s.unprepares, 1);
    }
    EXPECT_EQ(recording.failedCalls, 0);
}

// The generated effects: each rises from silence and closes to silence (a
// voice starting or ending never steps), and each stays well below full
// scale, since the device adds up every voice and the music: several voices
// of one effect starting in the same frame, over the music's loudest, must
// still fit.
TEST_F(SoundEffectTest, BuiltEffectsStartAndEndSilentWithHeadroom) {
    setDataFolder(KESTRO_BUILD_DIR);
    const char* names[7] = {"hit", "shot", "can", "brake", "brake_l", "dam", "item"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        WaveFormat format;
        WaveHeader header;
        const std::string path = std::string(KESTRO_BUILD_DIR) + "/snd/" + name + ".wav";
        // On success the sample buffer belongs to the caller, which frees it with delete[] below.
        ASSERT_EQ(SoundEffect::loadWave(path.c_str(), false, &format, &header), 0);
        std::vector<int> samples;
        // Steps by one byte for 8-bit data and two for 16-bit. The 8-bit samples are centred and
        // multiplied by 256, so 255 becomes 32512 and both formats share one scale.
        for (uint32_t i = 0; i < header.bufferLength; i += format.bitsPerSample / 8u) {
            int16_t s16 = 0;
            std::memcpy(&s16, header.data + i, 2);
            samples.push_back(format.bitsPerSample == 8 ? (int(header.data[i]) - 128) * 256 : s16);
        }
        delete[] header.data;
        int peak = 0;
        for (int s : samples)
            peak = std::max(peak, std::abs(s));
        // The limit works out as 32768 * 3 / 10 = 9830.
        EXPECT_LE(peak, 32768 * 3 / 10) << "louder than 0.3 of full scale";
        // Samples are interleaved, so the first `channels` entries are the first frame and the
        // last `channels` entries the final one. The tolerance of 256 is one step of an 8-bit
        // sample.
        for (size_t i = 0; i < size_t(format.channels); i++) {
            EXPECT_LE(std::abs(samples[i]), 256) << "first sample, channel " << i;
            EXPECT_LE(std::abs(samples[samples.size() - 1 - i]), 256)
                << "last sample, channel " << i;
        }
    }
}

// The game's own generated sounds: every effect loads with its voices.
TEST_F(SoundEffectTest, BankLoadsTheBuiltSounds) {
    setDataFolder(KESTRO_BUILD_DIR);
    // Capturing stderr around the bank's whole life turns a load warning into a failure.
    testing::internal::CaptureStderr();
    {
        SoundBank bank;
        const int voices[7] = {4, 8, 4, 4, 2, 4, 1};
        const int channels[7] = {1, 2, 1, 2, 1, 1, 1};
        for (int i = 0; i < 7; i++) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(bank.effects[i].loaded);
            EXPECT_EQ(bank.effects[i].voices, voices[i]);
            EXPECT_EQ(bank.effects[i].format.channels, channels[i]);
            EXPECT_GT(bank.effects[i].sampleBytes, 1000u);
        }
        // The voices above add up: 4 + 8 + 4 + 4 + 2 + 4 + 1 = 27, one stream each.
        EXPECT_EQ(recording.streams.size(), 27u);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const auto& s : recording.streams)
        EXPECT_FALSE(s.open);
}

} // namespace
