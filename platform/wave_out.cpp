// Backend selection and dispatch of stream calls to the stream's own backend.
#include "platform/wave_out.h"

namespace {
// Null means no backend was installed and waveBackend() picks one itself. It is not deleted here.
WaveBackend* installedBackend = nullptr;
}

// Affects streams opened from now on: one already open keeps calling the backend stored in it.
void setWaveBackend(WaveBackend* backend) {
    installedBackend = backend;
}

WaveBackend& waveBackend() {
    if (installedBackend) return *installedBackend;
    if (WaveBackend* device = openalWaveBackend()) return *device;
    return silentWaveBackend();
}

int waveOpen(WaveStream** stream, const WaveFormat& format) {
    *stream = nullptr;
    // The handle is nulled beforehand, so if a backend fails without setting it, later calls on it
    // return WaveError.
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

int wavePause(WaveStream* stream, bool paused) {
    return stream ? stream->backend->pause(stream, paused) : WaveError;
}

int wavePosition(WaveStream* stream, WavePosition* position) {
    return stream ? stream->backend->position(stream, position) : WaveError;
}

// The silent backend frees the stream here, so callers must not use the handle again.
int waveClose(WaveStream* stream) {
    return stream ? stream->backend->close(stream) : WaveError;
}
