/*
 * Loads WAVE files into voices and plays them scaled by volume, pan or distance. load calls
 * loadWave once per voice to check the file and build a header that owns its samples, then opens
 * and prepares a stream for it. It also keeps an untouched copy of the samples; each play scales
 * from that copy into the next voice's buffer and writes the result to that voice's stream. playAt
 * derives pan and volume from positions and hands over to playPanned. An effect that is not loaded
 * stays silent, since the play methods test loaded before they write.
 */
#include "audio/sound_bank.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "audio/sound_volume.h"
#include "platform/files/data_path.h"
#include "platform/files/message_box.h"

namespace {

// In order: the WAVE file cannot be opened, name a WAVE file, name a PCM WAVE file, unsupported
// WAVE file, memory allocation failed. loadWave pairs them with -1 to -5 in the same order.
const char* const kCannotOpen = "WAVEファイルを開けません";
const char* const kNotWave = "WAVEファイルを指定してください";
const char* const kNotPcm = "PCM形式のWAVEファイルを指定してください";
const char* const kUnsupported = "非対応のWAVEファイルです";
const char* const kNoMemory = "メモリ領域の確保に失敗しました";

// A WAVE file's numbers are little-endian whatever the host's order.
uint16_t readU16(const uint8_t* p) {
    // Bytes 0x44 0xAC give 0xAC44, which is 44100.
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t readU32(const uint8_t* p) {
    // Each byte is widened before its shift: a top byte of 0x80 or more, shifted by 24, would not
    // fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The format chunk's fields; length is the chunk's, of which at most the 18
// bytes of WaveFormat are read (a shorter chunk leaves the rest zero).
WaveFormat readFormat(const uint8_t* chunk, uint64_t length) {
    uint8_t field[18] = {};
    std::memcpy(field, chunk, length < 18 ? size_t(length) : 18);
    WaveFormat format;
    format.formatTag = readU16(field);
    format.channels = readU16(field + 2);
    format.samplesPerSec = readU32(field + 4);
    format.avgBytesPerSec = readU32(field + 8);
    format.blockAlign = readU16(field + 12);
    format.bitsPerSample = readU16(field + 14);
    format.extraSize = readU16(field + 16);
    return format;
}

// The game plays 16-bit samples in the host's order; the file's are
// little-endian, so a big-endian host swaps the two bytes of each.
void samplesToHostOrder(uint8_t* samples, uint64_t count) {
    if constexpr (std::endian::native == std::endian::big) {
        for (uint64_t n = 0; n < count; n++) {
            const uint8_t low = samples[2 * n];
            samples[2 * n] = samples[2 * n + 1];
            samples[2 * n + 1] = low;
        }
    } else {
        (void)samples;
        (void)count;
    }
}

int fail(const char* caption, const char* text, int code) {
    showMessageBox(caption, text);
    return code;
}

// The whole file in memory; size is the file's length in bytes.
struct FileImage {
    // Owned here, so that each early return of loadWave also frees the file.
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    ~FileImage() { delete[] bytes; }
};

// 0, -1 when the file cannot be opened or read, -5 when no memory.
int readFile(const char* path, FileImage* image) {
    // A folder would report a length of 2^63 - 1, a FIFO would block.
    if (!isRegularFile(path)) return -1;
    FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    // Stays -1 when the seek fails, so the one test below covers a failed seek and a failed ftell
    // alike.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return -1;
    }
    image->bytes = new (std::nothrow) uint8_t[size_t(size) + 1];
    if (!image->bytes) {
        std::fclose(f);
        return -5;
    }
    // The count really read, so that after a short read the bounds checks in loadWave stop at the
    // bytes that were filled.
    image->size = std::fread(image->bytes, 1, size_t(size), f);
    std::fclose(f);
    return 0;
}

} // namespace

std::string soundDataPath(const char* fileName) {
    std::string relative = fileName ? fileName : "";
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    // With the separators already unified, "\\snd\\bgm.ogg" has become "/snd/bgm.ogg" and loses
    // one character here. A name made only of slashes has no other character to find and is erased
    // whole.
    size_t first = relative.find_first_not_of('/');
    relative.erase(0, first == std::string::npos ? relative.size() : first);
    return dataPath(relative);
}

int SoundEffect::loadWave(const char* path, bool stereo, WaveFormat* format, WaveHeader* header) {
    FileImage file;
    int opened = readFile(path, &file);
    if (opened == -1) {
        // The caption starts at the last slash and includes it: "/data/snd/hit.wav" shows as
        // "/hit.wav". The other failures show the full path.
        const char* slash = std::strrchr(path, '/');
        return fail(slash ? slash : path, kCannotOpen, -1);
    }
    if (opened == -5) return fail(path, kNoMemory, -5);

    const uint8_t* bytes = file.bytes;
    const uint64_t size = file.size;
    if (size < 12 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return fail(path, kNotWave, -2);

    // Every offset and length below comes from the file: each is checked
    // against the file's size before anything is read there.
    if (size < 20) return fail(path, kUnsupported, -4);
    const uint64_t formatLength = readU32(bytes + 16);
    // size is at least 20 here, so the subtraction cannot wrap; passing this test also keeps
    // chunk, set below, within size.
    if (formatLength > size - 20) return fail(path, kUnsupported, -4);
    *format = readFormat(bytes + 20, formatLength);

    bool doubling = false;
    if (format->channels == 1 && stereo) {
        format->channels = 2;
        // Two channels of 16 bits make 4 bytes a frame, of 8 bits 2.
        format->blockAlign = uint16_t(format->bitsPerSample * 2 / 8);
        doubling = true;
    }
    // Computed afresh, so the file's own figure is not used: 4 bytes a frame at 44100 Hz give
    // 176400.
    format->avgBytesPerSec = uint32_t(format->blockAlign) * format->samplesPerSec;
    if (format->formatTag != 1) return fail(path, kNotPcm, -3);

    uint64_t chunk = 20 + formatLength;
    if (size - chunk < 8) return fail(path, kUnsupported, -4);
    if (std::memcmp(bytes + chunk, "fact", 4) == 0) {
        const uint64_t factLength = readU32(bytes + chunk + 4);
        // The order matters: once the first test has passed, subtracting factLength in the second
        // cannot wrap. The second keeps room for the next chunk's 8-byte head.
        if (factLength > size - chunk - 8 || size - chunk - 8 - factLength < 8) {
            return fail(path, kUnsupported, -4);
        }
        chunk += 8 + factLength; // the data chunk's id is not examined
    } else if (std::memcmp(bytes + chunk, "data", 4) != 0) {
        return fail(path, kUnsupported, -4);
    }
    const uint64_t dataLength = readU32(bytes + chunk + 4);
    const uint64_t dataStart = chunk + 8;
    if (dataLength > size - dataStart) return fail(path, kUnsupported, -4);
    const uint64_t length = doubling ? 2 * dataLength : dataLength;
    // bufferLength is 32 bits wide, and doubling can take a length that fitted past that.
    if (length > UINT32_MAX) return fail(path, kUnsupported, -4);

    uint8_t* buffer = new (std::nothrow) uint8_t[size_t(length) + 1]();
    if (!buffer) return fail(path, kNoMemory, -5);
    const uint8_t* samples = bytes + dataStart;
    if (!doubling) {
        std::memcpy(buffer, samples, size_t(dataLength));
    } else if (format->bitsPerSample == 8) {
        std::memcpy(buffer, samples, size_t(dataLength));
        // Widens in place from the last sample down, since going up would overwrite samples not
        // yet read. For A B C, n = 2 writes C to 4 and 5, n = 1 writes B to 2 and 3, and n = 0
        // writes A to 0 and 1.
        for (uint64_t n = dataLength; n-- > 0;) {
            buffer[2 * n] = buffer[2 * n + 1] = buffer[n];
        }
    } else if (format->bitsPerSample == 16) {
        std::memcpy(buffer, samples, size_t(dataLength));
        for (uint64_t n = dataLength / 2; n-- > 0;) {
            // Goes through a local copy because at n = 0 the source and the first destination are
            // the same bytes, which memcpy does not allow.
            uint8_t sample[2];
            std::memcpy(sample, buffer + 2 * n, 2);
            std::memcpy(buffer + 4 * n, sample, 2);
            std::memcpy(buffer + 4 * n + 2, sample, 2);
        }
    }
    // Other sample widths are not converted: the doubled buffer stays silent.
    if (format->bitsPerSample == 16) samplesToHostOrder(buffer, length / 2);

    *header = WaveHeader{};
    header->data = buffer;
    header->bufferLength = uint32_t(length);
    header->bytesRecorded = 0;
    // 1 marks a voice whose stream is not set up yet. load clears it after wavePrepare, and the
    // destructor leaves the stream calls out while it is 1.
    header->user = 1;
    header->flags = kWaveBeginLoop | kWaveEndLoop;
    header->loops = 1;
    return 0;
}

void SoundEffect::load(int voiceCount, const char* fileName, bool stereo) {
    const std::string path = soundDataPath(fileName);
    voices = voiceCount;
    handles = new WaveStream*[voices]();
    headers = new WaveHeader[voices]();
    for (int i = 0; i < voices; i++) {
        if (loadWave(path.c_str(), stereo, &format, &headers[i]) != 0) {
            loaded = false;
            // Stopping here shows one message for a missing file rather than one per voice. The
            // effect then counts as not loaded, even if earlier voices were opened.
            break;
        }
        waveOpen(&handles[i], format);
        waveSetGain(handles[i], effectsGain());
        wavePrepare(handles[i], &headers[i]);
        loaded = true;
        headers[i].user = 0;
    }
    if (loaded) {
        sampleBytes = headers[0].bufferLength;
        // Taken before the first play, because playing overwrites the voice's own samples with
        // scaled ones.
        pristine = new uint8_t[sampleBytes + 1];
        std::memcpy(pristine, headers[0].data, sampleBytes);
    }
}

SoundEffect::~SoundEffect() {
    for (int i = 0; i < voices; i++) {
        if (headers[i].user != 1) {
            headers[i].user = 1;
            // Playback is stopped before the header is unprepared and the stream closed, and only
            // then are the samples freed.
            waveReset(handles[i]);
            waveUnprepare(handles[i], &headers[i]);
            waveClose(handles[i]);
        }
        delete[] headers[i].data;
    }
    delete[] handles;
    delete[] headers;
    delete[] pristine;
}

void SoundEffect::play(float volume) {
    if (!loaded) return;
    WaveHeader& voice = headers[next];
    if (format.bitsPerSample == 8) {
        for (uint32_t i = 0; i < sampleBytes; i++) {
            // 8-bit samples are unsigned with silence at 128, so the scaling works around that
            // middle: 200 at volume 0.5 gives 72 * 0.5 + 128 = 164.
            voice.data[i] = uint8_t(int(volume * float(int(pristine[i]) - 128) + 128.0f));
        }
    } else if (format.bitsPerSample == 16) {
        const int16_t* from = reinterpret_cast<const int16_t*>(pristine);
        int16_t* to = reinterpret_cast<int16_t*>(voice.data);
        for (uint32_t i = 0; i < sampleBytes / 2; i++)
            to[i] = int16_t(int(volume * float(from[i])));
    }
    waveWrite(handles[next], &voice);
    // Taking the voices in turn lets plays of one effect overlap. voices is not 0 here, as loaded
    // is set only after a voice was prepared.
    next = (next + 1) % voices;
}

void SoundEffect::playPanned(float pan, float volume) {
    // The two gains add up to volume: pan 0.5 at volume 1 gives 0.25 left and 0.75 right. A
    // centred sound gets half on each side, so it is quieter than play at the same volume.
    const float left = float((0.5 - 0.5 * double(pan)) * double(volume));
    const float right = float((0.5 * double(pan) + 0.5) * double(volume));
    if (!loaded || volume == 0.0f) return;
    WaveHeader& voice = headers[next];
    if (format.bitsPerSample == 8) {
        // Samples are taken as interleaved left and right pairs, so the effect needs two-channel
        // data, such as a mono file loaded with stereo set.
        for (uint32_t i = 0; i < sampleBytes / 2; i++) {
            const int l = pristine[2 * i] - 128, r = pristine[2 * i + 1] - 128;
            voice.data[2 * i] = uint8_t(int(left * float(l) + 128.0f));
            voice.data[2 * i + 1] = uint8_t(int(right * float(r) + 128.0f));
        }
    } else if (format.bitsPerSample == 16) {
        const int16_t* from = reinterpret_cast<const int16_t*>(pristine);
        int16_t* to = reinterpret_cast<int16_t*>(voice.data);
        for (uint32_t i = 0; i < sampleBytes / 4; i++) {
            to[2 * i] = int16_t(int(left * float(from[2 * i])));
            to[2 * i + 1] = int16_t(int(right * float(from[2 * i + 1])));
        }
    }
    waveWrite(handles[next], &voice);
    next = (next + 1) % voices;
}

void SoundEffect::playAt(const float side[2], const float source[3], const float listener[3]) {
    const float dx = listener[0] - source[0], dy = listener[1] - source[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    // Distance fades out fully at 4500 and the gain is squared: at 2250, g is 0.5 and the volume
    // 0.25. From 4500 on the volume is 0, and playPanned returns without using up a voice.
    const float a = d / 4500.0f < 1.0f ? d / 4500.0f : 1.0f;
    const float g = 1.0f - a;
    // Also keeps a source at the listener's own x and y out of the division below, where the
    // length could be 0.
    if (g == 1.0f) {
        playPanned(0.0f, 1.0f);
        return;
    }
    float u[3] = {source[0] - listener[0], source[1] - listener[1], source[2] - listener[2]};
    // Height counts here but not in d, so a source far above or below is pulled towards the centre
    // without getting quieter.
    const float length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (float& c : u)
        c /= length;
    const float pan = side[0] * u[0] + side[1] * u[1];
    playPanned(pan, g * g);
}

// The first argument is how many plays of an effect can overlap before a voice is reused. The flag
// doubles mono files only; a file that already has two channels loads unchanged.
SoundBank::SoundBank() {
    effects[SoundHit].load(4, "snd/hit.wav", false);
    effects[SoundShot].load(8, "snd/shot.wav", true);
    effects[SoundCan].load(4, "snd/can.wav", false);
    effects[SoundBrake].load(4, "snd/brake.wav", true);
    effects[SoundBrakeL].load(2, "snd/brake_l.wav", false);
    effects[SoundDam].load(4, "snd/dam.wav", false);
    effects[SoundItem].load(1, "snd/item.wav", false);
}

// Each effect tears its voices down in its own destructor.
SoundBank::~SoundBank() {}
