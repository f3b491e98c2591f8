/*
 * Logs calls on each stream and copies every written buffer, without simulating any playback.
 * open() pairs a handle with a record through a shared index, and the other stream calls look that
 * record up through live() before changing or reading it. Closing only marks the record, so its
 * counts and format can still be read afterwards.
 */
#include "platform/wave_out_recording.h"

#include <cstddef>

RecordingWaveBackend::~RecordingWaveBackend() {
    for (Handle* h : handles_)
        delete h;
}

void RecordingWaveBackend::setPosition(int stream, int unit, uint32_t value) {
    // Writes do not advance the position; it stays at this value until set again. An index that
    // was not opened throws std::out_of_range.
    streams.at(std::size_t(stream)).position = WavePosition{unit, value};
}

// The pointer is compared, not followed, so a foreign or null stream is harmless and yields -1.
int RecordingWaveBackend::streamIndex(const WaveStream* stream) const {
    for (const Handle* h : handles_) {
        if (h == stream) return h->index;
    }
    return -1;
}

// Handles stay allocated until the backend goes, so a call on a closed stream
// is seen and counted instead of touching freed memory.
RecordingWaveBackend::StreamRecord* RecordingWaveBackend::live(WaveStream* stream) {
    int index = streamIndex(stream);
    if (index < 0 || !streams[std::size_t(index)].open) {
        failedCalls++;
        return nullptr;
    }
    // Valid only until the next open(), which may move the records.
    return &streams[std::size_t(index)];
}

int RecordingWaveBackend::open(WaveStream** stream, const WaveFormat& format) {
    Handle* h = new Handle;
    h->backend = this;
    // Taken before the record is pushed, so it equals that record's place in streams.
    h->index = int(streams.size());
    handles_.push_back(h);
    StreamRecord record;
    record.format = format;
    streams.push_back(record);
    *stream = h;
    return WaveOk;
}

int RecordingWaveBackend::prepare(WaveStream* stream, WaveHeader*) {
    StreamRecord* s = live(stream);
    if (!s) return WaveError;
    s->prepares++;
    return WaveOk;
}

int RecordingWaveBackend::unprepare(WaveStream* stream, WaveHeader*) {
    StreamRecord* s = live(stream);
    if (!s) return WaveError;
    s->unprepares++;
    return WaveOk;
}

int RecordingWaveBackend::write(WaveStream* stream, WaveHeader* header) {
    StreamRecord* s = live(stream);
    if (!s) return WaveError;
    // The bytes are copied now because the caller may refill its buffer after the write.
    Write w{streamIndex(stream), s->format, header,
            std::vector<uint8_t>(header->data, header->data + header->bufferLength)};
    writes.push_back(std::move(w));
    return WaveOk;
}

int RecordingWaveBackend::reset(WaveStream* stream) {
    StreamRecord* s = live(stream);
    if (!s) return WaveError;
    s->resets++;
    return WaveOk;
}

int RecordingWaveBackend::pause(WaveStream* stream, bool paused) {
    StreamRecord* s = live(stream);
    if (!s) return WaveError;
    s->paused = paused;
    return WaveOk;
}

int RecordingWaveBackend::position(WaveStream* stream, WavePosition* position) {
    StreamRecord* s = live(stream);
    if (!s) return WaveError;
    *position = s->position;
    return WaveOk;
}

int RecordingWaveBackend::close(WaveStream* stream) {
    StreamRecord* s = live(stream);
    if (!s) return WaveError;
    s->open = false;
    return WaveOk;
}
