#include "audio/music_stream.h"

_MusicStream::_MusicStream(const char*) {}
_MusicStream::~_MusicStream() {}
int _MusicStream::update() {
    return 0;
}
