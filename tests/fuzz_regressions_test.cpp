// Inputs the fuzz targets once failed on, replayed through the same entry
// points. Under the sanitizers a return of the fault stops the test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/music_stream.h"
#include "platform/files/data_path.h"
#include "platform/sound/wave_out_recording.h"
#include "support/sound_fixtures.h"

namespace {

std::vector<uint8_t> regression(const std::string& name) {
    const std::string path = std::string(KESTRO_SOURCE_DIR) + "/tests/fuzz/regressions/" + name;
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}

// A music file that opens but decodes to nothing, where seeking back and
// reading made the decoder read past its page buffer: it plays as no music,
// with the output opened and closed again and never written.
TEST(FuzzRegressions, MusicThatDecodesToNothingIsNeverSeeked) {
    const std::vector<uint8_t> bytes = regression("music_no_audio_seek.ogg");
    ASSERT_FALSE(bytes.empty());
    const std::string folder = makeScratchFolder();
    mkdir((folder + "/snd").c_str(), 0755);
    writeBytes(folder + "/snd/bgm.ogg", bytes);
    RecordingWaveBackend recording;
    setWaveBackend(&recording);
    setDataFolder(folder);
    {
        MusicStream music("snd/bgm.ogg");
        EXPECT_EQ(music.openResult, -1);
        for (int frame = 0; frame < 300; frame++) {
            recording.setPosition(0, WaveTimeSamples, uint32_t(frame) * 750);
            ASSERT_EQ(music.update(), 0);
        }
    }
    ASSERT_EQ(recording.streams.size(), 1u);
    EXPECT_FALSE(recording.streams[0].open);
    EXPECT_TRUE(recording.writes.empty());
    EXPECT_EQ(recording.failedCalls, 0);
    setWaveBackend(nullptr);
    setDataFolder("");
}

} // namespace
