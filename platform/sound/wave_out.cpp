// Backend selection, dispatch of stream calls to the stream's own backend,
// and the fade both backends play when a sound is stopped or cut.
#include "platform/sound/wave_out.h"

#include <cmath>
#include <cstring>

namespace {
WaveBackend* installedBackend = nullptr;
}

// Affects only streams opened afterwards: an open stream keeps its own backend pointer, and calls
// on it still go there.
void setWaveBackend(WaveBackend* backend) {
    installedBackend = backend;
}

WaveBackend& waveBackend() {
    // An installed backend returns before openalWaveBackend is called, so this choice opens no
    // device.
    if (installedBackend) return *installedBackend;
    if (WaveBackend* device = openalWaveBackend()) return *device;
    return silentWaveBackend();
}

int waveOpen(WaveStream** stream, const WaveFormat& format) {
    *stream = nullptr;
    // The stream was cleared first, so a backend that fails without touching it leaves null, which
    // the calls below answer with WaveError.
    return waveBackend().open(stream, format);
}

int wavePrepare(WaveStream* stream, WaveHeader* header) {
    return stream ? stream->backend->prepare(stream, header) : WaveError;
}

int waveUnprepare(WaveStream* stream, WaveHeader* header) {
    return stream ? stream->backend->unprepare(stream, header) : WaveError;
}

int waveWrite(WaveStream* stream, WaveHeader* header) {
    return stream ? stream->backend->write(stream, header) : WaveError;
}

int waveReset(WaveStream* stream) {
    return stream ? stream->backend->reset(stream) : WaveError;
}

int waveSetGain(WaveStream* stream, float gain) {
    return stream ? stream->backend->setGain(stream, gain) : WaveError;
}

int wavePause(WaveStream* stream, bool paused) {
    return stream ? stream->backend->pause(stream, paused) : WaveError;
}

int wavePosition(WaveStream* stream, WavePosition* position) {
    return stream ? stream->backend->position(stream, position) : WaveError;
}

int waveClose(WaveStream* stream) {
    return stream ? stream->backend->close(stream) : WaveError;
}

uint32_t waveFadeFrames(const WaveFormat& format) {
    // A hundredth of a second: 441 frames at 44100 Hz. Rates below 100 would give 0, hence the
    // minimum of one.
    const uint32_t frames = format.samplesPerSec / 100;
    return frames > 0 ? frames : 1;
}

uint32_t waveFadeTail(const WaveFormat& format, const uint8_t* from, uint32_t availableBytes,
                      uint8_t* to) {
    const uint32_t frameBytes = uint32_t(format.blockAlign);
    if (frameBytes == 0 || (format.bitsPerSample != 8 && format.bitsPerSample != 16)) return 0;
    // Rounds down, so an incomplete last frame is left out.
    uint32_t frames = availableBytes / frameBytes;
    if (frames > waveFadeFrames(format)) frames = waveFadeFrames(format);
    // Counts samples over all channels: 441 frames of 16-bit stereo, 4 bytes each, make 882, or 2
    // per frame. Dividing the index by perFrame then gives the channels of one frame the same
    // gain.
    const uint32_t samples = frames * frameBytes / (format.bitsPerSample / 8u);
    const uint32_t perFrame = frames ? samples / frames : 0;
    for (uint32_t i = 0; i < samples; i++) {
        // frame k at (frames - 1 - k) / frames: the last one is silent
        const double gain = double(frames - 1 - i / perFrame) / double(frames);
        if (format.bitsPerSample == 8) {
            // 8-bit PCM is unsigned with silence at 128, so the distance from 128 is scaled: 228
            // at half gain becomes 178.
            to[i] = uint8_t(128 + std::lround(gain * (int(from[i]) - 128)));
        } else {
            int16_t sample;
            // Copied bytewise because a byte buffer need not be aligned for int16_t.
            std::memcpy(&sample, from + 2 * i, 2);
            sample = int16_t(std::lround(gain * sample));
            std::memcpy(to + 2 * i, &sample, 2);
        }
    }
    return frames * frameBytes;
}
