/*
 * Turns the player's percentages, kept in one shared object, into gains for streams being opened
 * and, through applySoundVolume, for those already open.
 */
#include "audio/sound_volume.h"

#include "audio/music_stream.h"
#include "audio/sound_bank.h"

namespace {
// Out-of-range percentages are clamped: 35 gives 0.35, 150 gives 1 and -5 gives 0.
float gainOf(int percent) {
    if (soundVolume().muted || percent <= 0) return 0.0f;
    return percent >= 100 ? 1.0f : float(percent) / 100.0f;
}
} // namespace

SoundVolume& soundVolume() {
    static SoundVolume volume;
    return volume;
}

float musicGain() {
    return gainOf(soundVolume().music);
}

float effectsGain() {
    return gainOf(soundVolume().effects);
}

void applySoundVolume(SoundBank* bank, MusicStream* music) {
    if (music) waveSetGain(music->handle, musicGain());
    if (!bank) return;
    for (SoundEffect& effect : bank->effects) {
        for (int i = 0; i < effect.voices; i++)
            waveSetGain(effect.handles[i], effectsGain());
    }
}
