#include "shell/keys.h"

#include "audio/sound_volume.h"
#include "core/game.h"
#include "machines/player.h"
#include "settings/key_bindings.h"
#include "shell/input.h"
#include "shell/options_screen.h"
#include "shell/pause.h"
#include "shell/replay_player.h"

namespace {

// The key-word bit of each action that has one.
const int kActionKeyBits[kKeyActionCount] = {
    KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_Z, KEY_X, KEY_V, 0, KEY_SPACE, KEY_ESC, 0, 0,
};

const int kDirections = 1 << ActionLeft | 1 << ActionUp | 1 << ActionRight | 1 << ActionDown;

int characterActions(int character) {
    return keyBindings().character[character & 0xFF];
}

int specialActions(int code) {
    return code >= 0 && code < 256 ? keyBindings().special[code] : 0;
}

// The modifier keys' own events never start hovering, whatever the modifier
// state says (the library reports it as it was before the event); nor do the
// hover keys' own.
void setHovering(Game& game, bool modifierKey, bool hoverKey, bool hoverHeld) {
    if (replayWatch.watching) return; // the replay holds the hover
    keyboardHovering(game, hoverHeld && !modifierKey && !hoverKey);
}

// The mute key mutes and unmutes all sound. A held key repeats its presses,
// so only the first press after a release counts.
void muteKey(Game& game, bool down) {
    static bool held = false;
    if (down && !held) {
        soundVolume().muted = !soundVolume().muted;
        applySoundVolume(game.sounds, game.music);
    }
    held = down;
}

void press(Game& game, int actions, bool down) {
    if (replayWatch.watching) {
        // The replay holds the key word; keys only steer the watching.
        replayKeyActions(actions, down);
        if (actions & (1 << ActionMute)) muteKey(game, down);
        return;
    }
    if (actions & (1 << ActionPause)) down ? pauseKeyDown() : pauseKeyUp();
    if (actions & (1 << ActionMute)) muteKey(game, down);
    if (down)
        keyboardKeysDown(game, actionKeyBits(actions));
    else
        keyboardKeysUp(game, actionKeyBits(actions));
}

} // namespace

int actionKeyBits(int actions) {
    int bits = 0;
    for (int a = 0; a < kKeyActionCount; ++a)
        if (actions & (1 << a)) bits |= kActionKeyBits[a];
    return bits;
}

int characterKeyBit(int character) {
    return actionKeyBits(characterActions(character));
}

int specialKeyBit(int code) {
    return actionKeyBits(specialActions(code));
}

// Keys no action is bound to: R on the title watches a kept replay, F
// while watching changes the speed.
void replayCharacter(Game& game, int character, bool down) {
    const int c = character & 0xFF;
    if (replayWatch.watching && (c == 'f' || c == 'F'))
        replaySpeedKey(down);
    else if (down && !replayWatch.watching && game.state == Title && (c == 'r' || c == 'R'))
        watchNextKeptReplay(game);
}

bool replayTakesKey(bool special, int code) {
    if (replayWatch.watching && replayWatch.attract) return true; // any key returns
    if (special) return false;
    const int c = code & 0xFF;
    return characterActions(c) == 0 && (c == 'r' || c == 'R' || c == 'f' || c == 'F');
}

void keyDown(Game& game, int character, bool hoverHeld) {
    if (noteKeyActivity()) return;
    if (!replayWatch.watching && optionsKeyDown(game, false, character)) return;
    const int actions = characterActions(character);
    if (actions == 0) replayCharacter(game, character, true);
    press(game, actions, true);
    // A direction moved to a character key steers under the SHIFT rule too.
    if (actions & kDirections) setHovering(game, false, actions & (1 << ActionHover), hoverHeld);
}

void keyUp(Game& game, int character, bool hoverHeld) {
    if (optionsKeyUp(game, false, character)) return;
    const int actions = characterActions(character);
    if (actions == 0) replayCharacter(game, character, false);
    press(game, actions, false);
    if (actions & kDirections) setHovering(game, false, actions & (1 << ActionHover), hoverHeld);
}

void specialDown(Game& game, int code, bool hoverHeld) {
    if (noteKeyActivity()) return;
    if (!replayWatch.watching && optionsKeyDown(game, true, code)) return;
    const int actions = specialActions(code);
    press(game, actions, true);
    setHovering(game, code >= SPECIAL_SHIFT_L && code <= SPECIAL_ALT_R,
                actions & (1 << ActionHover), hoverHeld);
}

void specialUp(Game& game, int code, bool hoverHeld) {
    if (optionsKeyUp(game, true, code)) return;
    const int actions = specialActions(code);
    press(game, actions, false);
    setHovering(game, code >= SPECIAL_SHIFT_L && code <= SPECIAL_ALT_R,
                actions & (1 << ActionHover), hoverHeld);
}
