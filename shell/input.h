// The one place where the key word is made: the keyboard callbacks and the
// pads each keep their own bits, and Game::keys is always their OR, so a key
// and a pad button for the same bit never cancel each other.
#pragma once

class Game;
class PadSource;
class Player;
struct Settings;

struct InputSources {
    int keyboardKeys = 0;       // key-word bits held on the keyboard
    bool keyboardHover = false; // the SHIFT rule's answer at the last special-key event
    int padButtons = 0;         // PadButton bits of every pad at the last poll
    int padIgnored = 0; // buttons that closed the options screen or left a replay, until let go
    int merged = 0;     // the key word as last written
    int keyboardPressed = 0; // key-word bits pressed since the last update slot
    int tapsInWord = 0;      // of those, bits in the word only for this slot
};
extern InputSources input;

// The pads read before each update; not owned, nullptr = no pads.
void setPadSource(PadSource* pads);
PadSource* padSource();
// Back to no keys, no pads (tests run many games in one process).
void resetInput();
// The controls' settings: key bindings, rumble, pause on focus loss.
void useControlSettings(const Settings& settings);

// The key-word bits a pad word stands for in the given game state: Start is
// SPACE on the title only (in a run it pauses, see pause.h).
int padKeyBits(int padButtons, int state);
// Either shoulder or trigger hovers, as SHIFT does.
bool padHovers(int padButtons);

// The keyboard side, from the key callbacks.
void keyboardKeysDown(Game& game, int bits);
void keyboardKeysUp(Game& game, int bits);
void keyboardHovering(Game& game, bool hovering);

// Once per update, before it: reads the pads and merges their bits in.
void pollPads(Game& game);
// The buttons held now count for nothing until they are let go (the button
// that left a replay must not start a run on the title as well).
void ignoreHeldPadButtons();

// A tap, pressed and let go between two update slots, is seen by the next
// slot as one press. Before the slot reads the word: the keys pressed since
// the last slot join it. After the slot: the taps leave it again.
void addKeyTaps(Game& game);
void removeKeyTaps(Game& game);

// A short rumble on the pads when the player is hit (the rumble setting).
extern bool rumbleOnHit;
// After an update: a rumble if `player` is still the game's player and lost
// hit points in it with fuel left (an empty tank drains them every frame,
// which is no hit).
void rumbleForHit(const Game& game, const Player* player, int hpBefore);
