// The seven sound effects (ids 0 hit, 1 shot, 2 can, 3 brake, 4 brake_l,
// 5 dam, 6 item), each with a few voices taken in rotation.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sound/wave_out.h"

enum SoundId { SoundHit = 0, SoundShot, SoundCan, SoundBrake, SoundBrakeL, SoundDam, SoundItem };

class SoundEffect {
  public:
    int voices = 0;
    int next = 0; // the voice the next play writes
    bool loaded = false;
    uint32_t sampleBytes = 0;       // after stereo doubling
    uint8_t* pristine = nullptr;    // the samples as loaded, source of every play
    WaveStream** handles = nullptr; // one stream per voice
    WaveHeader* headers = nullptr;  // one per voice, each owning its samples
    WaveFormat format = {};

    SoundEffect() = default;
    ~SoundEffect();

    // fileName is relative to the data folder ("snd/hit.wav"; backslashes
    // are taken as separators).
    void load(int voices, const char* fileName, bool stereo);
    // 0, or -1 cannot open, -2 not WAVE, -3 not PCM, -4 unsupported layout or
    // a length beyond the file, -5 no memory; every failure shows a message.
    static int loadWave(const char* path, bool stereo, WaveFormat* format, WaveHeader* header);

    void play(float volume);                  // 0..1
    void playPanned(float pan, float volume); // pan -1 left .. +1 right
    // side: the listener's rightward unit vector (x, y)
    void playAt(const float side[2], const float source[3], const float listener[3]);

    SoundEffect(const SoundEffect&) = delete;
    SoundEffect& operator=(const SoundEffect&) = delete;
};

class SoundBank {
  public:
    SoundEffect effects[7];
    SoundBank();
    ~SoundBank();

    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;
};

// Full path of a sound file: "snd\\bgm.ogg", "\\snd\\bgm.ogg" and "snd/bgm.ogg"
// all name the same data file (backslashes are separators, leading ones are
// dropped). "" when the data folder is unavailable.
std::string soundDataPath(const char* fileName);
