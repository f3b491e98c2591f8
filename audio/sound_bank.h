// The seven sound effects (ids 0 hit, 1 shot, 2 can, 3 brake, 4 brake_l,
// 5 dam, 6 item), each with a few voices taken in rotation.
#pragma once

enum SoundId { SoundHit = 0, SoundShot, SoundCan, SoundBrake, SoundBrakeL, SoundDam, SoundItem };

class _SoundEffect {
  public:
    void play(float volume);
    void playPanned(float pan, float volume);
    // side: the listener's rightward unit vector (x, y)
    void playAt(const float side[2], const float source[3], const float listener[3]);
};

class _SoundBank {
  public:
    _SoundEffect effects[7];
    _SoundBank();
    ~_SoundBank();
};
