#include "shell/input.h"

#include "core/game.h"
#include "machines/player.h"
#include "platform/pads/pad_source.h"
#include "settings/key_bindings.h"
#include "settings/settings.h"
#include "shell/pause.h"
#include "shell/replay_player.h"

InputSources input;
bool rumbleOnHit = true;

namespace {

PadSource* pads = nullptr;
const int kRumbleMs = 200;

// The game clears the word itself when a run starts: that clears the
// keyboard's side too, as if every key had been let go (held keys come back
// with their next repeat, pad buttons at the next poll).
void adoptGameChanges(Game& game) {
    if (game.keys != input.merged) input.keyboardKeys = game.keys;
}

void writeKeys(Game& game) {
    game.keys = input.keyboardKeys | padKeyBits(input.padButtons & ~input.padIgnored, game.state);
    input.merged = game.keys;
}

} // namespace

void setPadSource(PadSource* source) {
    pads = source;
}

PadSource* padSource() {
    return pads;
}

void resetInput() {
    input = InputSources{};
    pads = nullptr;
    rumbleOnHit = true;
}

void useControlSettings(const Settings& settings) {
    setKeyBindings(bindKeys(settings.keys));
    rumbleOnHit = settings.rumble;
    pauseControl.onFocusLoss = settings.pauseOnFocusLoss;
    attractDemo = settings.attractDemo;
}

int padKeyBits(int b, int state) {
    int keys = b & (PAD_LEFT | PAD_UP | PAD_RIGHT | PAD_DOWN); // the same four bits
    if (b & PAD_SOUTH) keys |= KEY_Z;
    if (b & (PAD_WEST | PAD_EAST)) keys |= KEY_X;
    if (b & PAD_NORTH) keys |= KEY_V;
    if ((b & PAD_START) && state == Title) keys |= KEY_SPACE;
    if (b & PAD_BACK) keys |= KEY_ESC;
    return keys;
}

bool padHovers(int b) {
    return (b & (PAD_LEFT_SHOULDER | PAD_RIGHT_SHOULDER | PAD_LEFT_TRIGGER | PAD_RIGHT_TRIGGER)) !=
           0;
}

void keyboardKeysDown(Game& game, int bits) {
    adoptGameChanges(game);
    input.keyboardKeys |= bits;
    input.keyboardPressed |= bits;
    writeKeys(game);
}

void keyboardKeysUp(Game& game, int bits) {
    adoptGameChanges(game);
    input.keyboardKeys &= ~bits;
    writeKeys(game);
}

void keyboardHovering(Game& game, bool hovering) {
    input.keyboardHover = hovering;
    game.player->hovering = hovering || padHovers(input.padButtons);
}

void pollPads(Game& game) {
    if (!pads) return; // nothing to merge: the word stays the keyboard's own
    const bool hovered = padHovers(input.padButtons);
    adoptGameChanges(game);
    input.padButtons = pads->poll();
    input.padIgnored &= input.padButtons;
    writeKeys(game);
    // Hovering follows a held shoulder; once let go, the keyboard's answer.
    if (padHovers(input.padButtons))
        game.player->hovering = true;
    else if (hovered)
        game.player->hovering = input.keyboardHover;
}

void addKeyTaps(Game& game) {
    adoptGameChanges(game);
    // Keys still held are in the word already; the rest were tapped.
    input.tapsInWord = input.keyboardPressed & ~game.keys;
    input.keyboardPressed = 0;
    game.keys |= input.tapsInWord;
    input.merged = game.keys;
}

void removeKeyTaps(Game& game) {
    // A word the slot changed itself (a new run clears it) holds no tap.
    if (input.tapsInWord != 0 && game.keys == input.merged) {
        game.keys &= ~input.tapsInWord;
        input.merged = game.keys;
    }
    input.tapsInWord = 0;
}

void ignoreHeldPadButtons() {
    input.padIgnored |= input.padButtons;
}

void rumbleForHit(const Game& game, const Player* player, int hpBefore) {
    if (pads && rumbleOnHit && game.player == player && player->hp < hpBefore && player->fuel > 0)
        pads->rumble(kRumbleMs);
}
