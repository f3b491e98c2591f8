// The backend for a machine without a sound device: every call succeeds and
// nothing sounds, so the game runs exactly as it does with sound.
#include "platform/sound/wave_out.h"

namespace {

struct SilentStream : WaveStream {};

class SilentBackend : public WaveBackend {
  public:
    int open(WaveStream** stream, const WaveFormat&) override {
        SilentStream* s = new SilentStream;
        s->backend = this;
        *stream = s;
        return WaveOk;
    }
    int prepare(WaveStream*, WaveHeader*) override { return WaveOk; }
    int unprepare(WaveStream*, WaveHeader*) override { return WaveOk; }
    int write(WaveStream*, WaveHeader*) override { return WaveOk; }
    int reset(WaveStream*) override { return WaveOk; }
    int setGain(WaveStream*, float) override { return WaveOk; }
    int pause(WaveStream*, bool) override { return WaveOk; }
    // Nothing is ever played: the position stays at 0.
    int position(WaveStream*, WavePosition* position) override {
        position->unit = WaveTimeSamples;
        position->value = 0;
        return WaveOk;
    }
    int close(WaveStream* stream) override {
        delete static_cast<SilentStream*>(stream);
        return WaveOk;
    }
};

} // namespace

WaveBackend& silentWaveBackend() {
    static SilentBackend backend;
    return backend;
}
