// Any bytes as a sound-effect WAVE file: loadWave with and without stereo
// doubling, then the game's own load and plays on the silent output.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "audio/sound_bank.h"
#include "fuzz_support.h"
#include "platform/files/data_path.h"
#include "platform/sound/wave_out.h"

namespace {

std::string wavePath;

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Where the samples of a loaded file must have come from: right after a
// "data" chunk header at 20 + F, or after a fact chunk of length L.
bool samplesMatchTheFile(const uint8_t* file, size_t size, const WaveHeader& header) {
    const uint64_t f = readU32(file + 16);
    const uint64_t chunk = 20 + f;
    uint64_t start = chunk + 8;
    if (std::memcmp(file + chunk, "fact", 4) == 0) start += 8 + readU32(file + chunk + 4);
    return start + header.bufferLength <= size &&
           std::memcmp(header.data, file + start, header.bufferLength) == 0;
}

void checkLoadWave(const uint8_t* data, size_t size, bool stereo) {
    WaveFormat format{};
    WaveHeader header{};
    const int result = SoundEffect::loadWave(wavePath.c_str(), stereo, &format, &header);
    FUZZ_CHECK(result <= 0 && result >= -5);
    FUZZ_CHECK(result != -1); // the file is there and readable
    if (result != 0) {
        FUZZ_CHECK(header.data == nullptr); // nothing handed out on failure
        return;
    }
    FUZZ_CHECK(size >= 28 && std::memcmp(data + 8, "WAVE", 4) == 0);
    FUZZ_CHECK(format.formatTag == 1);
    FUZZ_CHECK(format.avgBytesPerSec == uint32_t(format.blockAlign) * format.samplesPerSec);
    FUZZ_CHECK(header.data != nullptr && header.bytesRecorded == 0 && header.user == 1);
    FUZZ_CHECK(header.flags == 0x0C && header.loops == 1);
    // Only the first F bytes of the format record are taken (channels: 22..23).
    const uint32_t f = readU32(data + 16);
    const unsigned channels = (f >= 3 ? data[22] : 0u) | (f >= 4 ? unsigned(data[23]) << 8 : 0u);
    const bool doubled = stereo && channels == 1;
    if (!doubled) {
        FUZZ_CHECK(samplesMatchTheFile(data, size, header));
    } else {
        FUZZ_CHECK(format.channels == 2);
        FUZZ_CHECK(header.bufferLength % 2 == 0 && header.bufferLength / 2 <= size);
        const uint32_t n = header.bufferLength;
        if (format.bitsPerSample == 8) {
            for (uint32_t i = 0; i < n; i += 2)
                FUZZ_CHECK(header.data[i] == header.data[i + 1]);
        } else if (format.bitsPerSample == 16) {
            for (uint32_t i = 0; i + 3 < n; i += 4)
                FUZZ_CHECK(std::memcmp(header.data + i, header.data + i + 2, 2) == 0);
        } else {
            for (uint32_t i = 0; i < n; i++)
                FUZZ_CHECK(header.data[i] == 0); // other widths stay silent
        }
    }
    delete[] header.data; // as the effect's teardown releases it
}

// The effect as the game loads and plays it, two voices.
void checkEffect(bool stereo) {
    SoundEffect effect;
    effect.load(2, "snd/fuzz.wav", stereo);
    if (!effect.loaded) return;
    // At full volume a play writes the samples back unchanged.
    effect.play(1.0f);
    FUZZ_CHECK(std::memcmp(effect.headers[0].data, effect.pristine, effect.sampleBytes) == 0);
    effect.playPanned(-0.4f, 0.6f);
    const float side[2] = {1.0f, 0.0f}, source[3] = {300.0f, -20.0f, 5.0f},
                listener[3] = {0.0f, 0.0f, 40.0f};
    effect.playAt(side, source, listener);
    effect.play(0.0f);
    FUZZ_CHECK(effect.next == 0); // four plays on two voices
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::keepReportChannel();
    const std::string folder = fuzz::scratchFolder();
    mkdir((folder + "snd").c_str(), 0755);
    wavePath = folder + "snd/fuzz.wav";
    setDataFolder(folder);
    setWaveBackend(&silentWaveBackend());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeInput(wavePath, data, size);
    for (bool stereo : {false, true}) {
        checkLoadWave(data, size, stereo);
        checkEffect(stereo);
    }
    return 0;
}
