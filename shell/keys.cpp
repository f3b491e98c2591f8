#include "shell/keys.h"

#include "audio/sound_volume.h"
#include "machines/player.h"
#include "shell/game.h"

int characterKeyBit(int character) {
    switch (character & 0xFF) {
    case 'Z':
    case 'z':
        return KEY_Z;
    case 'X':
    case 'x':
        return KEY_X;
    case 'V':
    case 'v':
        return KEY_V;
    case ' ':
        return KEY_SPACE;
    case 27:
        return KEY_ESC;
    default:
        return 0;
    }
}

int specialKeyBit(int code) {
    switch (code) {
    case SPECIAL_LEFT:
        return KEY_LEFT;
    case SPECIAL_UP:
        return KEY_UP;
    case SPECIAL_RIGHT:
        return KEY_RIGHT;
    case SPECIAL_DOWN:
        return KEY_DOWN;
    default:
        return 0;
    }
}

namespace {
// M mutes and unmutes all sound; it is not part of the key word. A held key
// repeats its presses, so only the first press after a release counts.
bool muteKeyHeld = false;
bool muteKey(Game& game, int character, bool down) {
    if ((character & 0xFF) != 'm' && (character & 0xFF) != 'M') return false;
    if (down && !muteKeyHeld) {
        soundVolume().muted = !soundVolume().muted;
        applySoundVolume(game.sounds, game.music);
    }
    muteKeyHeld = down;
    return true;
}
} // namespace

void keyDown(Game& game, int character) {
    if (muteKey(game, character, true)) return;
    game.keys |= characterKeyBit(character);
}

void keyUp(Game& game, int character) {
    if (muteKey(game, character, false)) return;
    game.keys &= ~characterKeyBit(character);
}

namespace {
// The modifier keys' own events never start hovering, whatever the modifier
// state says (the library reports it as it was before the event).
void setHovering(Game& game, int code, bool shiftHeld) {
    bool modifierKey = code >= SPECIAL_SHIFT_L && code <= SPECIAL_ALT_R;
    game.player->hovering = shiftHeld && !modifierKey;
}
} // namespace

void specialDown(Game& game, int code, bool shiftHeld) {
    game.keys |= specialKeyBit(code);
    setHovering(game, code, shiftHeld);
}

void specialUp(Game& game, int code, bool shiftHeld) {
    game.keys &= ~specialKeyBit(code);
    setHovering(game, code, shiftHeld);
}
