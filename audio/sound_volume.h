// The player's volume: a gain on each stream, on top of the game's own
// levels (the music at 0.8, the effects by distance). At the defaults every
// stream plays at gain 1, exactly as without it.
#pragma once

class SoundBank;
class MusicStream;

struct SoundVolume {
    int music = 100;   // percent
    int effects = 100; // percent
    bool muted = false;
};

// The volume every stream opened from now on takes.
SoundVolume& soundVolume();
float musicGain();   // 0..1, 0 when muted
float effectsGain(); // 0..1, 0 when muted

// Gives the streams already open the current volume (either may be null).
void applySoundVolume(SoundBank* bank, MusicStream* music);
