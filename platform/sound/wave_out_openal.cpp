// Wave output on OpenAL Soft: one source per stream, each written buffer
// copied into an AL buffer and queued on it. The device and its context are
// opened once for the whole program and closed at exit, which is also when a
// file-writing output driver completes its file.
#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/sound/wave_out.h"

namespace {

constexpr int kMaxQueued = 8;
// Sources that play the fades of stopped or cut sounds, taken in turn: each
// fade lasts 10 ms, far less than it takes to come round to its source again.
constexpr int kFadeSources = 16;

struct QueuedBuffer {
    ALuint buffer;
    uint32_t frames;
    const WaveHeader* header;
};

struct AlStream : WaveStream {
    ALuint source = 0;
    ALenum format = 0;
    ALsizei frequency = 0;
    uint32_t frameBytes = 0;
    // Buffers on the source, oldest first, and spare ones to reuse.
    QueuedBuffer queued[kMaxQueued] = {};
    // The bytes of each queued buffer: the program may rewrite its own
    // buffer before writing it again, and a fade needs what still sounds.
    std::vector<uint8_t> copies[kMaxQueued];
    WaveFormat waveFormat = {};
    int queuedCount = 0;
    ALuint spare[kMaxQueued] = {};
    int spareCount = 0;
    uint64_t retired = 0; // frames of every buffer already unqueued
    uint64_t lastPosition = 0;
    float gain = 1.0f;
};

ALenum alFormatOf(const WaveFormat& f) {
    if (f.formatTag != 1) return 0;
    if (f.channels == 1 && f.bitsPerSample == 8) return AL_FORMAT_MONO8;
    if (f.channels == 1 && f.bitsPerSample == 16) return AL_FORMAT_MONO16;
    if (f.channels == 2 && f.bitsPerSample == 8) return AL_FORMAT_STEREO8;
    if (f.channels == 2 && f.bitsPerSample == 16) return AL_FORMAT_STEREO16;
    return 0;
}

class OpenAlBackend : public WaveBackend {
  public:
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint fadeSources[kFadeSources] = {};
    ALuint fadeBuffers[kFadeSources] = {};
    int nextFade = 0;
    std::vector<uint8_t> fadeFrom, fadeTail;

    bool start() {
        // A machine without a sound device makes the audio libraries write
        // their failed attempts to standard error; the game stays quiet.
        std::fflush(stderr);
        const int savedError = dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (savedError >= 0 && null >= 0) dup2(null, 2);
        device = alcOpenDevice(nullptr);
        if (savedError >= 0 && null >= 0) dup2(savedError, 2);
        if (null >= 0) ::close(null);
        if (savedError >= 0) ::close(savedError);
        if (!device) return false;
        context = alcCreateContext(device, nullptr);
        if (!context || !alcMakeContextCurrent(context)) {
            if (context) alcDestroyContext(context);
            alcCloseDevice(device);
            device = nullptr;
            context = nullptr;
            return false;
        }
        alGetError();
        alGenSources(kFadeSources, fadeSources);
        alGenBuffers(kFadeSources, fadeBuffers);
        if (alGetError() != AL_NO_ERROR) {
            stop();
            return false;
        }
        for (ALuint source : fadeSources) {
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        }
        return true;
    }

    // At exit: streams still open become inert, the device closes.
    void stop() {
        if (!device) return;
        alDeleteSources(kFadeSources, fadeSources);
        alDeleteBuffers(kFadeSources, fadeBuffers);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        device = nullptr;
        context = nullptr;
    }

    bool alive() const { return device != nullptr; }

    int open(WaveStream** stream, const WaveFormat& format) override {
        *stream = nullptr;
        const ALenum alFormat = alFormatOf(format);
        if (!alive() || alFormat == 0 || format.samplesPerSec == 0) return WaveError;
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return WaveNoDevice;
        // Mono streams play centred, unpositioned.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        AlStream* s = new AlStream;
        s->backend = this;
        s->source = source;
        s->format = alFormat;
        s->frequency = ALsizei(format.samplesPerSec);
        s->frameBytes = uint32_t(format.channels) * format.bitsPerSample / 8;
        s->waveFormat = format;
        s->waveFormat.blockAlign = uint16_t(s->frameBytes);
        *stream = s;
        return WaveOk;
    }

    int prepare(WaveStream*, WaveHeader*) override { return WaveOk; }
    int unprepare(WaveStream*, WaveHeader*) override { return WaveOk; }

    int write(WaveStream* stream, WaveHeader* header) override {
        AlStream* s = static_cast<AlStream*>(stream);
        if (!alive()) return WaveError;
        reclaimProcessed(s);
        // A buffer written again while it still sounds cuts its old play short.
        for (int i = 0; i < s->queuedCount; i++) {
            if (s->queued[i].header == header) {
                fadeOut(s);
                dropQueue(s, true);
                break;
            }
        }
        const uint32_t frames = header->bufferLength / s->frameBytes;
        if (frames == 0) return WaveOk;
        if (s->queuedCount == kMaxQueued) return WaveError;
        ALuint buffer = 0;
        alGetError();
        if (s->spareCount > 0) {
            buffer = s->spare[--s->spareCount];
        } else {
            alGenBuffers(1, &buffer);
            if (alGetError() != AL_NO_ERROR) return WaveError;
        }
        alBufferData(buffer, s->format, header->data, ALsizei(frames * s->frameBytes),
                     s->frequency);
        if (alGetError() != AL_NO_ERROR) {
            s->spare[s->spareCount++] = buffer;
            return WaveError;
        }
        alSourceQueueBuffers(s->source, 1, &buffer);
        s->copies[s->queuedCount].assign(header->data, header->data + frames * s->frameBytes);
        s->queued[s->queuedCount++] = QueuedBuffer{buffer, frames, header};
        ALint state = 0;
        alGetSourcei(s->source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(s->source);
        return WaveOk;
    }

    // OpenAL Soft eases a gain change over one mixing update: no click.
    int setGain(WaveStream* stream, float gain) override {
        AlStream* s = static_cast<AlStream*>(stream);
        if (!alive()) return WaveError;
        s->gain = gain;
        alSourcef(s->source, AL_GAIN, gain);
        return WaveOk;
    }

    int reset(WaveStream* stream) override {
        AlStream* s = static_cast<AlStream*>(stream);
        if (!alive()) return WaveError;
        fadeOut(s);
        dropQueue(s, false);
        s->retired = 0;
        s->lastPosition = 0;
        return WaveOk;
    }

    int pause(WaveStream* stream, bool paused) override {
        AlStream* s = static_cast<AlStream*>(stream);
        if (!alive()) return WaveError;
        ALint state = 0;
        alGetSourcei(s->source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(s->source);
        if (!paused && state == AL_PAUSED) alSourcePlay(s->source);
        return WaveOk;
    }

    // Samples played since opening or the last reset, never decreasing: a
    // stopped source (run dry) reads offset 0, so it counts all it still holds.
    int position(WaveStream* stream, WavePosition* position) override {
        AlStream* s = static_cast<AlStream*>(stream);
        if (!alive()) return WaveError;
        reclaimProcessed(s);
        ALint offset = 0, state = 0;
        alGetSourcei(s->source, AL_SAMPLE_OFFSET, &offset);
        alGetSourcei(s->source, AL_SOURCE_STATE, &state);
        uint64_t now = s->retired;
        if (state == AL_STOPPED) {
            for (int i = 0; i < s->queuedCount; i++)
                now += s->queued[i].frames;
        } else if (offset > 0) {
            now += uint64_t(offset);
        }
        if (now < s->lastPosition) now = s->lastPosition;
        s->lastPosition = now;
        position->unit = WaveTimeSamples;
        position->value = uint32_t(now);
        return WaveOk;
    }

    int close(WaveStream* stream) override {
        AlStream* s = static_cast<AlStream*>(stream);
        if (alive()) {
            fadeOut(s);
            dropQueue(s, false);
            alDeleteSources(1, &s->source);
            if (s->spareCount > 0) alDeleteBuffers(s->spareCount, s->spare);
        }
        delete s;
        return WaveOk;
    }

  private:
    void reclaimProcessed(AlStream* s) {
        ALint processed = 0;
        alGetSourcei(s->source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && s->queuedCount > 0) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(s->source, 1, &buffer);
            s->retired += s->queued[0].frames;
            for (int i = 1; i < s->queuedCount; i++) {
                s->queued[i - 1] = s->queued[i];
                std::swap(s->copies[i - 1], s->copies[i]);
            }
            s->queuedCount--;
            s->spare[s->spareCount++] = buffer;
        }
    }

    // What the source plays from now on fades out on a fade source. The
    // source pauses first, so its offset is where the mixer left it.
    void fadeOut(AlStream* s) {
        ALint state = 0;
        alGetSourcei(s->source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return;
        alSourcePause(s->source);
        reclaimProcessed(s);
        ALint offset = 0;
        alGetSourcei(s->source, AL_SAMPLE_OFFSET, &offset);
        const uint32_t fadeBytes = waveFadeFrames(s->waveFormat) * s->frameBytes;
        fadeFrom.clear();
        uint32_t skip = offset > 0 ? uint32_t(offset) * s->frameBytes : 0;
        for (int i = 0; i < s->queuedCount && fadeFrom.size() < fadeBytes; i++) {
            const std::vector<uint8_t>& bytes = s->copies[i];
            if (skip >= bytes.size()) {
                skip -= uint32_t(bytes.size());
                continue;
            }
            const size_t take = std::min(bytes.size() - skip, fadeBytes - fadeFrom.size());
            fadeFrom.insert(fadeFrom.end(), bytes.begin() + skip, bytes.begin() + skip + take);
            skip = 0;
        }
        fadeTail.resize(fadeBytes);
        const uint32_t tailBytes = waveFadeTail(s->waveFormat, fadeFrom.data(),
                                                uint32_t(fadeFrom.size()), fadeTail.data());
        if (tailBytes == 0) return;
        const ALuint source = fadeSources[nextFade], buffer = fadeBuffers[nextFade];
        nextFade = (nextFade + 1) % kFadeSources;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alBufferData(buffer, s->format, fadeTail.data(), ALsizei(tailBytes), s->frequency);
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcef(source, AL_GAIN, s->gain);
        alSourcePlay(source);
    }

    // Stop and unqueue everything; keepPlayed counts what was heard so far.
    void dropQueue(AlStream* s, bool keepPlayed) {
        ALint offset = 0;
        alGetSourcei(s->source, AL_SAMPLE_OFFSET, &offset);
        alSourceStop(s->source);
        alSourcei(s->source, AL_BUFFER, 0);
        if (keepPlayed && offset > 0) s->retired += uint64_t(offset);
        for (int i = 0; i < s->queuedCount; i++)
            s->spare[s->spareCount++] = s->queued[i].buffer;
        s->queuedCount = 0;
    }
};

OpenAlBackend* theBackend = nullptr;

void closeDevice() {
    if (theBackend) theBackend->stop();
}

} // namespace

WaveBackend* openalWaveBackend() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        OpenAlBackend* backend = new OpenAlBackend; // lives until exit
        if (backend->start()) {
            theBackend = backend;
            std::atexit(closeDevice);
        } else {
            delete backend;
        }
    }
    return theBackend;
}
