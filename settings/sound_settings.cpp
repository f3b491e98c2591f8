/*
 * Copies both volume percentages, unscaled, into the shared object soundVolume() returns.
 */
#include "settings/sound_settings.h"

#include "audio/sound_volume.h"
#include "settings/settings.h"

void useSoundSettings(const Settings& settings) {
    soundVolume().music = settings.musicVolume;
    soundVolume().effects = settings.effectsVolume;
}
