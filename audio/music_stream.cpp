#include "audio/music_stream.h"

#include <bit>
#include <cstring>

#include "audio/sound_bank.h"
#include "audio/sound_volume.h"
#include "platform/files/data_path.h"

namespace {

constexpr uint32_t kBufferBytes = 512000;
constexpr int kReadBytes = 4096; // the decoder returns at most one packet per read
// Loop backs one update may make. Each is a decoder seek; a loop section of a
// few samples would otherwise need a hundred thousand of them to fill one
// buffer inside a single frame. Any section longer than a 32nd of a buffer
// (90 ms of 44100 Hz stereo) still fills a late buffer at once.
constexpr int kMaxLoopBacks = 32;

// Signed 16-bit samples in the host's order, as the volume and the output
// take them.
long decode(OggVorbis_File* decoder, uint8_t* to, long length) {
    int bitstream = 0;
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    return ov_read(decoder, reinterpret_cast<char*>(to), int(length), bigEndian, 2, 1, &bitstream);
}

// Scale 16-bit samples in place, truncating toward zero and clamping.
void applyVolume(uint8_t* bytes, uint32_t length, double volume) {
    int16_t* samples = reinterpret_cast<int16_t*>(bytes);
    for (uint32_t i = 0; i < length / 2; i++) {
        double v = volume * samples[i];
        if (v > 32767.0) v = 32767.0;
        if (v < -32768.0) v = -32768.0;
        samples[i] = int16_t(v);
    }
}

// Stops the sound and releases the output, the buffers and the decoder.
void release(MusicStream& m) {
    waveReset(m.handle);
    for (int b = 0; b < m.bufferCount; b++)
        waveUnprepare(m.handle, &m.headers[b]);
    waveClose(m.handle);
    for (int b = 0; b < m.bufferCount; b++)
        delete[] m.headers[b].data;
    delete[] m.headers;
    delete[] m.scratch;
    delete[] m.fadeHeader.data;
    ov_clear(&m.decoder);
    m.handle = nullptr;
    m.headers = nullptr;
    m.scratch = nullptr;
    m.fadeHeader.data = nullptr;
}

} // namespace

MusicStream::MusicStream(const char* fileName) {
    const std::string path = soundDataPath(fileName);
    openResult = (isRegularFile(path) && ov_fopen(path.c_str(), &decoder) == 0) ? 0 : -1;
    if (openResult != 0) return; // no music: update and closing do nothing

    const vorbis_info* info = ov_info(&decoder, -1);
    format.formatTag = 1;
    format.channels = uint16_t(info->channels);
    format.samplesPerSec = uint32_t(info->rate);
    format.bitsPerSample = 16;
    format.blockAlign = uint16_t(format.channels * 2);
    format.avgBytesPerSec = uint32_t(format.blockAlign) * format.samplesPerSec;
    format.extraSize = 0;

    bufferBytes = kBufferBytes;
    bufferCount = 2;
    current = 0;
    queuedBytes = 0;
    fillOffset = 0;
    decodedBytes = 0;
    phase = 0;
    volume = double(0.8f);
    scratch = new uint8_t[kBufferBytes]();
    fadeHeader.data = new uint8_t[waveFadeFrames(format) * format.blockAlign]();

    waveOpen(&handle, format);
    waveSetGain(handle, musicGain());
    headers = new WaveHeader[bufferCount]();
    for (int b = 0; b < bufferCount; b++) {
        WaveHeader& h = headers[b];
        h.data = new uint8_t[kBufferBytes]();
        uint32_t filled = 0;
        long got = 0;
        while (filled < kBufferBytes) {
            const uint32_t want = kBufferBytes - filled < uint32_t(kReadBytes)
                                      ? kBufferBytes - filled
                                      : uint32_t(kReadBytes);
            got = decode(&decoder, scratch, long(want));
            if (got <= 0) break;
            std::memcpy(h.data + filled, scratch, size_t(got));
            filled += uint32_t(got);
            decodedBytes += uint32_t(got);
        }
        h.bufferLength = filled;
        h.flags = kWaveBeginLoop | kWaveEndLoop;
        h.loops = 1;
        applyVolume(h.data, filled, volume);
        if (got == 0 && filled > 0) ov_pcm_seek(&decoder, 0);
        wavePrepare(handle, &h);
    }
    waveReset(handle);
    // A file that opens but decodes to nothing is played as no music at all:
    // it is never seeked, since seeking and reading on in some broken files of
    // this kind makes the decoder read beyond its own buffers.
    if (decodedBytes == 0) {
        release(*this);
        openResult = -1;
    }
}

MusicStream::~MusicStream() {
    if (openResult == 0) release(*this); // otherwise nothing is open
}

void MusicStream::setPaused(bool paused) {
    if (openResult == 0) wavePause(handle, paused);
}

void MusicStream::finish() {
    if (openResult != 0 || phase != 1) {
        if (openResult == 0) phase = 2;
        return;
    }
    phase = 2;
    // Nothing to fade when the device has already played all it was given.
    WavePosition position{WaveTimeBytes, 0};
    wavePosition(handle, &position);
    uint64_t played = position.value;
    if (position.unit == WaveTimeSamples) played *= format.blockAlign;
    if (position.unit == WaveTimeMs) played = played * format.avgBytesPerSec / 1000;
    const uint64_t given =
        uint64_t(queuedBytes) + headers[0].bufferLength + headers[1 % bufferCount].bufferLength;
    if (position.unit == WaveTimeOther || played >= given) return;

    // What would have followed: the refilled start of the next buffer, then
    // the decoder (a loop end inside these 10 ms is not looked for).
    const uint32_t fadeBytes = waveFadeFrames(format) * format.blockAlign;
    WaveHeader& next = headers[current];
    uint32_t have = fillOffset < fadeBytes ? fillOffset : fadeBytes;
    std::memcpy(scratch, next.data, have);
    while (have < fadeBytes) {
        const long read = decode(&decoder, scratch + have, long(fadeBytes - have));
        if (read <= 0) break;
        applyVolume(scratch + have, uint32_t(read), volume);
        have += uint32_t(read);
    }
    fadeHeader.bufferLength = waveFadeTail(format, scratch, have, fadeHeader.data);
    if (fadeHeader.bufferLength > 0) waveWrite(handle, &fadeHeader);
}

int MusicStream::update() {
    if (openResult != 0 || phase == 2) return 0;

    WavePosition position{WaveTimeSamples, 0};
    wavePosition(handle, &position);
    const uint64_t rate = format.samplesPerSec, perSecond = format.avgBytesPerSec;
    switch (position.unit) {
    case WaveTimeMs:
        playPos = uint32_t(uint64_t(position.value) * perSecond / 1000);
        break;
    case WaveTimeSamples:
        playPos = rate ? uint32_t(uint64_t(position.value) * perSecond / rate) : UINT32_MAX;
        break;
    case WaveTimeBytes:
        playPos = position.value;
        break;
    default:
        playPos = UINT32_MAX;
        break;
    }

    if (phase == 0) {
        for (int b = 0; b < bufferCount; b++)
            waveWrite(handle, &headers[b]);
        phase = 1;
        return 0;
    }

    WaveHeader& buffer = headers[current];
    const uint32_t played = playPos - queuedBytes;
    if (played < buffer.bufferLength) return 0; // the oldest buffer still plays
    bool late = double(played) >= 1.75 * double(buffer.bufferLength);

    int64_t cut = 0;
    if (loopEnd != 0.0) {
        const int64_t projected = int64_t(decodedBytes) - int64_t(fillOffset) + bufferBytes;
        const double endBytes = double(format.avgBytesPerSec) * loopEnd;
        if (endBytes < double(projected)) cut = int64_t(double(projected) - endBytes);
    }

    uint32_t got = 0;
    // A loop back that yields nothing before the next one would repeat for
    // ever (a loop start at or past the end of the file): one per update.
    bool loopedBack = false, dataSinceLoop = false;
    int loopBacks = 0; // the rest of the buffer waits for the next frames
    for (;;) {
        const int64_t want = int64_t(bufferBytes) - fillOffset - cut - got;
        // The last read before the loop end asks for just what is left of it.
        const bool beforeLoopEnd = cut != 0 && want < kReadBytes;
        long read = 0;
        // A loop end already behind the decoder leaves no room: loop now.
        if (want > 0) read = decode(&decoder, scratch, want < kReadBytes ? long(want) : kReadBytes);
        if (read > 0) {
            std::memcpy(buffer.data + fillOffset + got, scratch, size_t(read));
            decodedBytes += uint32_t(read);
            got += uint32_t(read);
            dataSinceLoop = true;
            // The decoder stops short at its page ends: the loop end is
            // reached only once every byte up to it has been read.
            if (beforeLoopEnd && read < want) continue;
            if (!beforeLoopEnd) {
                if (late && fillOffset + got < bufferBytes) continue;
                break;
            }
        }
        if ((loopedBack && !dataSinceLoop) || loopBacks == kMaxLoopBacks) break;
        ov_time_seek(&decoder, loopStart);
        loopBacks++;
        loopedBack = true;
        dataSinceLoop = false;
        late = true;
        decodedBytes = 0;
        cut = 0;
    }

    applyVolume(buffer.data + fillOffset, got, volume);
    fillOffset += got;
    if (fillOffset < bufferBytes) return 0;

    // The next buffer to wait for starts where this one's last play ended.
    queuedBytes += buffer.bufferLength;
    buffer.bufferLength = fillOffset;
    waveWrite(handle, &buffer);
    current = uint16_t((current + 1) % bufferCount);
    fillOffset = 0;
    return 0;
}
