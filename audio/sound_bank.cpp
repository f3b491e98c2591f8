#include "audio/sound_bank.h"

_SoundEffect::~_SoundEffect() {}
void _SoundEffect::load(int, const char*, bool) {}
int _SoundEffect::loadWave(const char*, bool, WaveFormat*, WaveHeader*) {
    return -1;
}
void _SoundEffect::play(float) {}
void _SoundEffect::playPanned(float, float) {}
void _SoundEffect::playAt(const float[2], const float[3], const float[3]) {}
_SoundBank::_SoundBank() {}
_SoundBank::~_SoundBank() {}
const char* soundFileName(const char* fileName, char*, int) {
    return fileName;
}
