/*
 * Runs SoundEffect::loadWave on WAVE files written to scratch folders and checks its result code,
 * the format and header it fills in, the samples and the text on standard error. The tests go
 * through load(), which copies the samples and frees the loader's buffer so that they compare
 * plain values. Two table tests cover accepted layouts and refused files; the last two tests cover
 * paths that cannot be opened as a file.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "support/sound_fixtures.h"

namespace {

// After a successful load() header.data points at freed memory, so tests read the samples from
// data.
struct Loaded {
    int result;
    WaveFormat format;
    WaveHeader header;
    std::string message; // what went to standard error
    std::vector<uint8_t> data;
};

Loaded load(const std::string& path, bool stereo) {
    Loaded out{};
    testing::internal::CaptureStderr();
    out.result = SoundEffect::loadWave(path.c_str(), stereo, &out.format, &out.header);
    out.message = testing::internal::GetCapturedStderr();
    // Only a successful load hands over a buffer, which the caller must release with delete[];
    // after a failure the pointer is not touched and data stays empty.
    if (out.result == 0) {
        out.data.assign(out.header.data, out.header.data + out.header.bufferLength);
        delete[] out.header.data;
    }
    return out;
}

class WaveLoader : public testing::Test {
  protected:
    std::string folder = makeScratchFolder();
    // Writing under a name already used replaces the earlier image, so the table loops can reuse
    // one name.
    std::string file(const std::string& name, const WaveImage& image) {
        std::string path = folder + "/" + name;
        writeBytes(path, image.bytes);
        return path;
    }
};

// Both ends of the unsigned 8-bit range, and 128, which is silence in 8-bit WAVE data.
const std::vector<uint8_t> kBytes8 = {0, 1, 128, 200, 255};
// Both ends of the signed range, where a slip in sign or byte order shows; six samples make 12
// bytes.
const std::vector<int16_t> kSamples16 = {-32768, -1, 0, 1234, 32767, 7};

TEST_F(WaveLoader, SupportedLayoutsLoadTheirSamples) {
    // `stereo` is the argument for loadWave and the values after it are what must come back, so a
    // doubled mono file expects 2 channels and twice its own block size.
    struct Case {
        const char* name;
        WaveImage image;
        bool stereo;
        int channels, blockAlign, bits, rate;
        std::vector<uint8_t> data;
    };
    // The file's little-endian samples; loaded, the host's own 16-bit numbers.
    const std::vector<uint8_t> s16 = pcm16(kSamples16);
    // Equal to s16 on a little-endian host; on a big-endian one the two bytes of each sample are
    // swapped.
    const std::vector<uint8_t> h16 = host16(kSamples16);
    // In the 24-bit case 6 bytes are two 3-byte frames; doubled they become two 6-byte frames,
    // hence the 12 zero bytes expected.
    const std::vector<Case> cases = {
        {"16-bit mono, 16-byte format", WaveImage().format(16, 1, 1, 22050, 16).chunk("data", s16),
         false, 1, 2, 16, 22050, h16},
        {"18-byte format reads like 16", WaveImage().format(18, 1, 1, 22050, 16).chunk("data", s16),
         false, 1, 2, 16, 22050, h16},
        {"fact chunk before the data",
         WaveImage().format(16, 1, 1, 44100, 16).chunk("fact", {3, 0, 0, 0}).chunk("data", s16),
         false, 1, 2, 16, 44100, h16},
        {"long fact chunk; data header id not examined",
         WaveImage()
             .format(16, 1, 1, 44100, 16)
             .chunk("fact", {1, 2, 3, 4, 5, 6})
             .chunk("xxxx", s16),
         false, 1, 2, 16, 44100, h16},
        {"stereo file taken unchanged", WaveImage().format(16, 1, 2, 44100, 16).chunk("data", s16),
         true, 2, 4, 16, 44100, h16},
        {"8-bit mono doubled into equal pairs",
         WaveImage().format(16, 1, 1, 22050, 8).chunk("data", kBytes8),
         true,
         2,
         2,
         8,
         22050,
         {0, 0, 1, 1, 128, 128, 200, 200, 255, 255}},
        {"16-bit mono doubled sample by sample",
         WaveImage().format(16, 1, 1, 22050, 16).chunk("data", pcm16({-32768, 5, 32767})), true, 2,
         4, 16, 22050, host16({-32768, -32768, 5, 5, 32767, 32767})},
        {"other widths doubled stay silent",
         WaveImage().format(16, 1, 1, 22050, 24).chunk("data", {1, 2, 3, 4, 5, 6}), true, 2, 6, 24,
         22050, std::vector<uint8_t>(12, 0)},
        {"8-bit mono not doubled", WaveImage().format(16, 1, 1, 22050, 8).chunk("data", kBytes8),
         false, 1, 1, 8, 22050, kBytes8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded got = load(file("a.wav", c.image), c.stereo);
        // A failed load ends the whole test, since the fields checked below would mean nothing.
        ASSERT_EQ(got.result, 0);
        EXPECT_EQ(got.message, "");
        EXPECT_EQ(got.format.formatTag, 1);
        EXPECT_EQ(got.format.channels, c.channels);
        EXPECT_EQ(got.format.blockAlign, c.blockAlign);
        EXPECT_EQ(got.format.bitsPerSample, c.bits);
        EXPECT_EQ(got.format.samplesPerSec, uint32_t(c.rate));
        // The image holds 12345 here; 16-bit mono at 22050 Hz must give 2 * 22050 = 44100.
        EXPECT_EQ(got.format.avgBytesPerSec, uint32_t(c.blockAlign * c.rate)); // recomputed
        EXPECT_EQ(got.data, c.data);
        EXPECT_EQ(got.header.user, 1u);
        EXPECT_EQ(got.header.flags, 0x0Cu);
        EXPECT_EQ(got.header.loops, 1u);
        EXPECT_EQ(got.header.bytesRecorded, 0u);
    }
}

TEST_F(WaveLoader, RefusesBadFilesWithTheirCodeAndMessage) {
    const std::string unsupported = "非対応のWAVEファイルです";
    const std::vector<uint8_t> s16 = pcm16(kSamples16);
    const WaveImage good = WaveImage().format(16, 1, 1, 22050, 16).chunk("data", s16);
    WaveImage notWave = good;
    // Offset 8 is the form name, after RIFF and its 4-byte size.
    std::memcpy(notWave.bytes.data() + 8, "AVI ", 4);
    // data chunk that claims more bytes than the file holds
    WaveImage longData = WaveImage().format(16, 1, 1, 22050, 16).id("data").u32(1000).raw(s16);
    // Doubling this length for stereo leaves the 32-bit range: 0xFFFFFFF0 * 2 would wrap to
    // 0xFFFFFFE0.
    WaveImage hugeData =
        WaveImage().format(16, 1, 1, 22050, 8).id("data").u32(0xFFFFFFF0u).raw(s16);
    // Still positive as a signed 32-bit number, so a test for negative lengths alone would let it
    // through.
    WaveImage longFormat = WaveImage().id("fmt ").u32(0x7FFFFFF0u).raw({1, 0, 1, 0});
    WaveImage longFact = WaveImage().format(16, 1, 1, 22050, 16).id("fact").u32(500).raw(s16);
    WaveImage noDataHeader = WaveImage().format(16, 1, 1, 22050, 16).chunk("fact", {1, 0, 0, 0});
    struct Case {
        const char* name;
        WaveImage image;
        bool stereo;
        int result;
        std::string message;
    };
    // The cuts of `good` follow its layout: format id at 12, its length at 16, its body at 20,
    // data header at 36, samples from 44 to 56. A cut at 18 thus falls inside the format length,
    // 30 inside the format body and 38 inside the data id.
    const std::vector<Case> cases = {
        {"not WAVE", notWave, false, -2, "WAVEファイルを指定してください"},
        {"shorter than a header", WaveImage().truncate(6), false, -2,
         "WAVEファイルを指定してください"},
        {"not PCM", WaveImage().format(16, 3, 1, 22050, 32).chunk("data", s16), false, -3,
         "PCM形式のWAVEファイルを指定してください"},
        {"list chunk before the data",
         WaveImage()
             .format(16, 1, 1, 22050, 16)
             .chunk("LIST", {'I', 'N', 'F', 'O'})
             .chunk("data", s16),
         false, -4, unsupported},
        {"pad byte after an odd format chunk",
         WaveImage().format(17, 1, 1, 22050, 16).raw({0}).chunk("data", s16), false, -4,
         unsupported},
        {"truncated data", WaveImage(good).truncate(good.bytes.size() - 1), false, -4, unsupported},
        {"data length beyond the file", longData, false, -4, unsupported},
        {"doubled data length beyond the file", hugeData, true, -4, unsupported},
        {"format length beyond the file", longFormat, false, -4, unsupported},
        {"fact length beyond the file", longFact, false, -4, unsupported},
        {"no data header after the fact chunk", noDataHeader, false, -4, unsupported},
        {"ends inside the format chunk", WaveImage(good).truncate(30), false, -4, unsupported},
        {"ends before the next chunk", WaveImage(good).truncate(38), false, -4, unsupported},
        {"ends at the format length", WaveImage(good).truncate(18), false, -4, unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("bad.wav", c.image);
        Loaded got = load(path, c.stereo);
        EXPECT_EQ(got.result, c.result);
        // A file that was opened is named by its whole path, unlike the open failures in the tests
        // below.
        EXPECT_EQ(got.message, path + ": " + c.message + "\n");
    }
}

TEST_F(WaveLoader, MissingFileNamesItselfFromTheLastSeparator) {
    Loaded got = load(folder + "/none.wav", false);
    EXPECT_EQ(got.result, -1);
    EXPECT_EQ(got.message, "/none.wav: WAVEファイルを開けません\n");
}

// A folder opens for reading on Linux and reports a length of 2^63 - 1; a
// FIFO would block the open until a writer comes (the alarm ends a hang).
TEST_F(WaveLoader, FolderOrFifoInPlaceOfTheFileCannotBeOpened) {
    // Asserted, because a missing entry would give the same code and message and the test would
    // pass without trying a folder or a FIFO.
    ASSERT_EQ(mkdir((folder + "/hit.wav").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((folder + "/shot.wav").c_str(), 0644), 0);
    alarm(10);
    for (const char* name : {"/hit.wav", "/shot.wav"}) {
        SCOPED_TRACE(name);
        Loaded got = load(folder + name, false);
        EXPECT_EQ(got.result, -1);
        EXPECT_EQ(got.message, std::string(name) + ": WAVEファイルを開けません\n");
    }
    // Cancels the alarm, which would otherwise kill the process during a later test.
    alarm(0);
}

} // namespace
