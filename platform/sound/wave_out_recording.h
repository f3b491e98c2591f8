// A wave-output backend for tests: nothing sounds, every buffer written is
// kept with its stream and format, and positions are whatever the test sets.
// It plays its queue as a device would up to the position set, so a sound
// stopped or cut while it plays leaves the fade a device would play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound/wave_out.h"

class RecordingWaveBackend : public WaveBackend {
  public:
    struct StreamRecord {
        WaveFormat format;
        bool open = true;
        int prepares = 0;
        int unprepares = 0;
        int resets = 0;
        bool paused = false;
        WavePosition position = {WaveTimeSamples, 0}; // answered as set
        float gain = 1.0f;                            // as last set
        // What the device still holds: the buffers not yet played through.
        struct Queued {
            const WaveHeader* header;
            std::vector<uint8_t> bytes;
        };
        std::vector<Queued> queue;
        uint64_t queueStart = 0; // the frame the queue starts at
    };
    struct Write {
        int stream; // index into streams
        WaveFormat format;
        const WaveHeader* header;
        std::vector<uint8_t> bytes; // copy of header->data at the write
    };

    // The tail of a sound stopped or cut at the given frame of its stream's
    // position; it sounds from there on, beside anything written next.
    struct Fade {
        int stream;
        uint64_t frame;
        std::vector<uint8_t> bytes;
    };

    std::vector<StreamRecord> streams; // in opening order
    std::vector<Write> writes;         // in writing order
    std::vector<Fade> fades;           // in order
    int failedCalls = 0;               // calls on a stream already closed

    ~RecordingWaveBackend() override;

    // The position the stream answers from now on, in the given unit.
    void setPosition(int stream, int unit, uint32_t value);
    // Index of the stream, or -1 when it was not opened here.
    int streamIndex(const WaveStream* stream) const;

    int open(WaveStream** stream, const WaveFormat& format) override;
    int prepare(WaveStream* stream, WaveHeader* header) override;
    int unprepare(WaveStream* stream, WaveHeader* header) override;
    int write(WaveStream* stream, WaveHeader* header) override;
    int reset(WaveStream* stream) override;
    int setGain(WaveStream* stream, float gain) override;
    int pause(WaveStream* stream, bool paused) override;
    int position(WaveStream* stream, WavePosition* position) override;
    int close(WaveStream* stream) override;

  private:
    struct Handle : WaveStream {
        int index;
    };
    std::vector<Handle*> handles_;
    StreamRecord* live(WaveStream* stream);
    uint64_t playedFrames(const StreamRecord& s) const;
    uint64_t queueEnd(const StreamRecord& s) const;
    void fadeFromPosition(int stream);
};
