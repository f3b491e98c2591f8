// The keyboard callbacks' logic, free of the window library: character and
// special-key codes in, the key word and the player's hover flag out.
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

// Key-word bit of a character (its low 8 bits) or 0 when it maps to nothing.
int characterKeyBit(int character);
// Key-word bit of an arrow's special code, or 0.
int specialKeyBit(int code);

void keyDown(Game& game, int character);
void keyUp(Game& game, int character);
// shiftHeld: whether a physical SHIFT key is held at this event.
void specialDown(Game& game, int code, bool shiftHeld);
void specialUp(Game& game, int code, bool shiftHeld);
