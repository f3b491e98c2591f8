// Any bytes as snd/bgm.ogg: the music stream is created on the recording
// output and updated for 300 frames while a simulated device plays what was
// queued, then closed.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "audio/music_stream.h"
#include "fuzz_support.h"
#include "platform/files/data_path.h"
#include "platform/sound/wave_out_recording.h"

namespace {

std::string musicPath;

constexpr int kFrames = 300;

// The loop points in force from each frame on: the game's after a new game,
// a section short enough for small files to cross its end, then the game's
// after the boss phase starts (a loop start usually past the file's end).
void setLoop(MusicStream& music, int frame) {
    if (frame == 0) music.loopStart = 0.0, music.loopEnd = 52.97;
    if (frame == 100) music.loopStart = 0.05, music.loopEnd = 0.2;
    if (frame == 200) music.loopStart = 52.97, music.loopEnd = 0.0;
}

void play() {
    RecordingWaveBackend device;
    setWaveBackend(&device);
    MusicStream* music = new MusicStream("snd/bgm.ogg");
    FUZZ_CHECK(device.streams.size() <= 1);
    // A file that decodes to nothing is closed again at once: no music.
    FUZZ_CHECK(music->openResult == 0 ? device.streams.size() == 1 && device.streams[0].open
                                      : device.streams.empty() || !device.streams[0].open);
    if (music->openResult == 0) {
        const WaveFormat& format = device.streams[0].format;
        FUZZ_CHECK(format.formatTag == 1 && format.bitsPerSample == 16 && format.channels > 0);
        FUZZ_CHECK(format.blockAlign == format.channels * 2);
        FUZZ_CHECK(device.streams[0].prepares == 2 && device.writes.empty());
        for (int b = 0; b < 2; b++)
            FUZZ_CHECK(music->headers[b].bufferLength <= music->bufferBytes);

        // The device plays about 17 ms per frame, and every 50 frames the game
        // stalls for 2.3 s of sound; it never plays more than was queued.
        const uint64_t align = format.blockAlign;
        const uint64_t pace = std::max<uint64_t>(1, format.samplesPerSec * 17 / 1000) * align;
        uint64_t played = 0;
        for (int frame = 0; frame < kFrames; frame++) {
            setLoop(*music, frame);
            uint64_t queued = 0;
            for (const auto& w : device.writes)
                queued += w.bytes.size();
            played = std::min(queued, played + pace + (frame % 50 == 49 ? 400000 : 0));
            device.setPosition(0, WaveTimeSamples, uint32_t(played / align));
            FUZZ_CHECK(music->update() == 0);
            FUZZ_CHECK(music->fillOffset < music->bufferBytes && music->current < 2);
            FUZZ_CHECK(device.writes.empty() ||
                       device.writes.back().bytes.size() <= music->bufferBytes);
        }
    } else {
        for (int frame = 0; frame < kFrames; frame++)
            FUZZ_CHECK(music->update() == 0);
    }
    delete music;
    FUZZ_CHECK(device.failedCalls == 0);
    if (!device.streams.empty()) {
        FUZZ_CHECK(!device.streams[0].open && device.streams[0].unprepares == 2);
    }
    setWaveBackend(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::keepReportChannel();
    const std::string folder = fuzz::scratchFolder();
    mkdir((folder + "snd").c_str(), 0755);
    musicPath = folder + "snd/bgm.ogg";
    setDataFolder(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeInput(musicPath, data, size);
    play();
    return 0;
}
