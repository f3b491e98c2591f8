/*
 * Keeps a record of what callers do to their streams and works out how far a device would have got
 * through each queue. Stream calls other than open go through live() first, which turns a handle
 * into its record or counts a failure. write and reset then compare the position set by the test
 * with the queue, measured in frames, and put the tail of a sound stopped midway into fades.
 */
#include "platform/sound/wave_out_recording.h"

#include <cstddef>

RecordingWaveBackend::~RecordingWaveBackend() {
    for (Handle* h : handles_)
        delete h;
}

void RecordingWaveBackend::setPosition(int stream, int unit, uint32_t value) {
    // at() throws std::out_of_range for an index that was not opened.
    streams.at(std::size_t(stream)).position = WavePosition{unit, value};
}

// Compares addresses only and does not read through the pointer, so an unknown or null stream
// simply gives -1.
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
    // The pointer leads into a vector, so it holds only until the next open() grows streams.
    return &streams[std::size_t(index)];
}

int RecordingWaveBackend::open(WaveStream** stream, const WaveFormat& format) {
    Handle* h = new Handle;
    h->backend = this;
    // The size before the push is the index of the record added below, so each open must add
    // exactly one record.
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

// The position in frames; a unit it cannot tell counts as all played.
uint64_t RecordingWaveBackend::playedFrames(const StreamRecord& s) const {
    const uint64_t rate = s.format.samplesPerSec, frameBytes = s.format.blockAlign;
    switch (s.position.unit) {
    case WaveTimeSamples:
        return s.position.value;
    case WaveTimeMs:
        // Multiplied in 64 bits before dividing: 2000 ms at 22050 Hz gives 44100 frames.
        return uint64_t(s.position.value) * rate / 1000;
    case WaveTimeBytes:
        return frameBytes ? s.position.value / frameBytes : UINT64_MAX;
    default:
        return UINT64_MAX;
    }
}

// The frame just past the last one queued, equal to queueStart when the queue is empty. It divides
// by blockAlign, so callers check first that this is not 0.
uint64_t RecordingWaveBackend::queueEnd(const StreamRecord& s) const {
    uint64_t end = s.queueStart;
    for (const StreamRecord::Queued& q : s.queue)
        end += q.bytes.size() / s.format.blockAlign;
    return end;
}

// What the queue still holds from the position on, faded as a device does.
void RecordingWaveBackend::fadeFromPosition(int stream) {
    const StreamRecord& s = streams[size_t(stream)];
    const uint64_t at = playedFrames(s);
    // A position behind the queue (a test's device going back) has nothing
    // of the queue sounding.
    if (at < s.queueStart || at >= queueEnd(s)) return;
    std::vector<uint8_t> queued;
    for (const StreamRecord::Queued& q : s.queue)
        queued.insert(queued.end(), q.bytes.begin(), q.bytes.end());
    // With the queue starting at frame 100, a position of 150 and 4 bytes a frame, the sound left
    // begins at byte 200. The check above keeps this inside the queued bytes.
    const size_t from = size_t(at - s.queueStart) * s.format.blockAlign;
    Fade fade{stream, at, std::vector<uint8_t>(waveFadeFrames(s.format) * s.format.blockAlign)};
    // The buffer has room for a full fade and is then cut to the byte count waveFadeTail returns.
    fade.bytes.resize(waveFadeTail(s.format, queued.data() + from, uint32_t(queued.size() - from),
                                   fade.bytes.data()));
    fades.push_back(std::move(fade));
}

int RecordingWaveBackend::write(WaveStream* stream, WaveHeader* header) {
    StreamRecord* s = live(stream);
    if (!s) return WaveError;
    const int index = streamIndex(stream);
    Write w{index, s->format, header,
            std::vector<uint8_t>(header->data, header->data + header->bufferLength)};
    if (s->format.blockAlign != 0) {
        // Buffers played through leave the queue; one still sounding is cut
        // short when its header comes again.
        const uint64_t at = playedFrames(*s);
        // With two buffers of 100 frames queued from frame 0 and a position of 120, the first
        // leaves and the queue then starts at 100, with the second 20 frames in.
        while (!s->queue.empty() &&
               s->queueStart + s->queue[0].bytes.size() / s->format.blockAlign <= at) {
            s->queueStart += s->queue[0].bytes.size() / s->format.blockAlign;
            s->queue.erase(s->queue.begin());
        }
        bool cut = false;
        for (const StreamRecord::Queued& q : s->queue)
            cut = cut || q.header == header;
        // Must come before the queue is cleared, since the fade is made from the queued bytes.
        if (cut) fadeFromPosition(index);
        // After a cut or a queue run dry the new buffer starts at the current position; otherwise
        // it follows what is still queued.
        if (cut || s->queue.empty()) {
            s->queue.clear();
            s->queueStart = at;
        }
        // Copies the bytes, so this has to happen before w is moved into writes.
        s->queue.push_back(StreamRecord::Queued{header, w.bytes});
    }
    writes.push_back(std::move(w));
    return WaveOk;
}

int RecordingWaveBackend::reset(WaveStream* stream) {
    StreamRecord* s = live(stream);
    if (!s) return WaveError;
    s->resets++;
    if (s->format.blockAlign != 0) fadeFromPosition(streamIndex(stream));
    s->queue.clear();
    s->queueStart = 0;
    return WaveOk;
}

int RecordingWaveBackend::setGain(WaveStream* stream, float gain) {
    StreamRecord* s = live(stream);
    if (!s) return WaveError;
    s->gain = gain;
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
