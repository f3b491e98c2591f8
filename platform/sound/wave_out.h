// Our own small wave-output layer: streams that play queued PCM buffers in
// order on the default device. The game opens one stream per effect voice and
// one for the music. Calls on a null stream (one that failed to open) fail
// quietly; callers never look at the results.
#pragma once

#include <cstdint>

#pragma pack(push, 2)
// PCM format record, 18 bytes, laid out as in a WAVE file's format chunk.
struct WaveFormat {
    uint16_t formatTag; // 1 = PCM
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);

inline constexpr uint32_t kWaveBeginLoop = 0x04;
inline constexpr uint32_t kWaveEndLoop = 0x08;

// One queued-buffer record. The program owns it and the sample buffer it
// points to; a stream only reads them while writing.
struct WaveHeader {
    uint8_t* data;
    uint32_t bufferLength; // bytes
    uint32_t bytesRecorded;
    uintptr_t user; // the game's own word
    uint32_t flags;
    uint32_t loops;
    WaveHeader* next;
    uintptr_t reserved;
};

enum WaveTimeUnit : int {
    WaveTimeMs = 1,
    WaveTimeSamples = 2,
    WaveTimeBytes = 4,
    WaveTimeOther = 8
};

// A play position: ask with `unit` set; the device may answer in another unit.
struct WavePosition {
    int unit;
    uint32_t value;
};

enum WaveResult : int { WaveOk = 0, WaveError = 1, WaveNoDevice = 2 };

class WaveBackend;

// Every stream remembers the backend that opened it.
struct WaveStream {
    WaveBackend* backend;
};

class WaveBackend {
  public:
    virtual ~WaveBackend() = default;
    virtual int open(WaveStream** stream, const WaveFormat& format) = 0;
    virtual int prepare(WaveStream* stream, WaveHeader* header) = 0;
    virtual int unprepare(WaveStream* stream, WaveHeader* header) = 0;
    // Queue the buffer to play once, after those already queued. The same
    // buffer written again while it still sounds cuts its old play short,
    // with a fade.
    virtual int write(WaveStream* stream, WaveHeader* header) = 0;
    // Stop (what still sounds fades out), drop everything queued, position
    // back to 0.
    virtual int reset(WaveStream* stream) = 0;
    // The stream's loudness from now on, 0..1 (1 when opened): the player's
    // volume on top of the samples' own levels.
    virtual int setGain(WaveStream* stream, float gain) = 0;
    // Hold the stream where it is (true) or play on from there (false); the
    // position stands still meanwhile. A stream with nothing queued ignores it.
    virtual int pause(WaveStream* stream, bool paused) = 0;
    // Position since opening or the last reset.
    virtual int position(WaveStream* stream, WavePosition* position) = 0;
    virtual int close(WaveStream* stream) = 0;
};

// The backend new streams open on: the one installed by setWaveBackend, else
// the sound device if one can be opened, else the silent one.
WaveBackend& waveBackend();
void setWaveBackend(WaveBackend* backend); // not owned; nullptr = automatic
WaveBackend& silentWaveBackend();
// The OpenAL device backend, or nullptr when no device can be opened. The
// device is opened once, on the first call.
WaveBackend* openalWaveBackend();

// A sound stopped or cut short while it plays does not end at once, which
// would click: from where it stands it fades linearly to silence over 10 ms,
// beside whatever the stream plays next. Both backends play that tail.
uint32_t waveFadeFrames(const WaveFormat& format);
// The fade of the sound in `from` (availableBytes of it from where it stops
// on) into `to`, which holds waveFadeFrames frames; a sound that ends sooner
// fades over what is left. Returns the bytes written.
uint32_t waveFadeTail(const WaveFormat& format, const uint8_t* from, uint32_t availableBytes,
                      uint8_t* to);

// Dispatch to the stream's own backend; *stream is nullptr when open fails.
int waveOpen(WaveStream** stream, const WaveFormat& format);
int wavePrepare(WaveStream* stream, WaveHeader* header);
int waveUnprepare(WaveStream* stream, WaveHeader* header);
int waveWrite(WaveStream* stream, WaveHeader* header);
int waveReset(WaveStream* stream);
int waveSetGain(WaveStream* stream, float gain);
int wavePause(WaveStream* stream, bool paused);
int wavePosition(WaveStream* stream, WavePosition* position);
int waveClose(WaveStream* stream);
