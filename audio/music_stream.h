// Background music streamed from an Ogg Vorbis file, with a loop section.
#pragma once

class _MusicStream {
  public:
    double loopStart = 0.0; // seconds
    double loopEnd = 0.0;   // seconds, 0 = end of file

    explicit _MusicStream(const char* fileName);
    ~_MusicStream();
    int update();
};
