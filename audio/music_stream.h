// Background music streamed from an Ogg Vorbis file, with a loop section.
#pragma once

#include <cstdint>

#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

#include "platform/sound/wave_out.h"

class MusicStream {
  public:
    WaveStream* handle = nullptr;
    WaveHeader* headers = nullptr; // bufferCount records, each owning a buffer
    WaveFormat format = {};
    int bufferCount = 0;
    uint32_t bufferBytes = 0;
    uint16_t current = 0;      // the buffer to refill next (oldest queued)
    uint32_t queuedBytes = 0;  // bytes queued by refills (first two not counted)
    uint32_t playPos = 0;      // last device position, bytes
    double loopStart = 0.0;    // seconds
    double loopEnd = 0.0;      // seconds, 0 = end of file
    uint32_t fillOffset = 0;   // bytes already in the buffer being refilled
    uint32_t decodedBytes = 0; // since the last loop back
    double volume = 0.0;
    uint8_t* scratch = nullptr;
    int phase = 0;              // 0 primed, 1 playing, 2 finished: plays out what is queued
    WaveHeader fadeHeader = {}; // the faded continuation written as it finishes
    OggVorbis_File decoder = {};
    int openResult = -1; // 0 once the file is open; nothing else runs otherwise

    explicit MusicStream(const char* fileName);
    ~MusicStream();
    int update();
    // Holds the music where it is, or plays on from there.
    void setPaused(bool paused);
    // No more refills: the queued music plays on to its end, then fades out
    // over the next 10 ms instead of stopping dead. Once only.
    void finish();

    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;
};
