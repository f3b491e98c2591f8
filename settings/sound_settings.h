// The volumes settings.ini gives the game's sounds (music_volume,
// effects_volume), for the streams opened from then on.
#pragma once

struct Settings;

void useSoundSettings(const Settings& settings);
