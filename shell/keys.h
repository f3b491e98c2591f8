// The keyboard callbacks' logic, free of the window library: character and
// special-key codes in, through the key bindings, the keyboard's side of the
// key word, the pause key and the player's hover flag out.
#pragma once

class Game;

// Special-key codes as the window library numbers them.
enum : int {
    SPECIAL_LEFT = 100,
    SPECIAL_UP = 101,
    SPECIAL_RIGHT = 102,
    SPECIAL_DOWN = 103,
    SPECIAL_SHIFT_L = 112,
    SPECIAL_ALT_R = 117, // 112..117: left/right SHIFT, CTRL, ALT
};

// Key-word bits of a character (its low 8 bits) or of a special-key code, 0
// when it is bound to none.
int characterKeyBit(int character);
int specialKeyBit(int code);
// Key-word bits of a set of actions (1 << KeyAction each).
int actionKeyBits(int actions);

// hoverHeld: whether a hover key (SHIFT unless rebound) is physically held at
// this event. Special keys and keys bound to a direction set hovering to it.
// Whether a key no action is bound to does something here: R (watch a kept
// replay), F (its speed), and any key while an attract demo plays. The
// browser page leaves the other unbound keys to the browser.
bool replayTakesKey(bool special, int code);
void keyDown(Game& game, int character, bool hoverHeld);
void keyUp(Game& game, int character, bool hoverHeld);
void specialDown(Game& game, int code, bool hoverHeld);
void specialUp(Game& game, int code, bool hoverHeld);
