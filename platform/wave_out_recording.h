// A wave-output backend for tests: nothing sounds, every buffer written is
// kept with its stream and format, and positions are whatever the test sets.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wave_out.h"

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
    };
    struct Write {
        int stream; // index into streams
        WaveFormat format;
        const WaveHeader* header;
        std::vector<uint8_t> bytes; // copy of header->data at the write
    };

    std::vector<StreamRecord> streams; // in opening order
    std::vector<Write> writes;         // in writing order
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
    int pause(WaveStream* stream, bool paused) override;
    int position(WaveStream* stream, WavePosition* position) override;
    int close(WaveStream* stream) override;

  private:
    struct Handle : WaveStream {
        int index;
    };
    std::vector<Handle*> handles_;
    StreamRecord* live(WaveStream* stream);
};
