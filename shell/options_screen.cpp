/*
 * Runs the options overlay as one modal state held in the file-level `screen`. Keys, pad buttons
 * and taps are turned into the same few commands, which move the selection, start a wait for a new
 * key, arm the reset or hand the change to the item functions. Two modes override normal input:
 * waiting for a key, and confirming the reset. After a change of state refreshTexts() rebuilds the
 * words, and drawing uses just those built lines. stepGame() calls the update slot with the pad
 * state, and that call also ends the span in which a released key still counts as auto-repeat.
 */
#include "shell/options_screen.h"

#include <GL/gl.h>

#include "core/display.h"
#include "core/game.h"
#include "platform/pads/pad_source.h"
#include "settings/key_bindings.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/pause.h"
#include "text/dot_text.h"

namespace {

enum Command { Up, Down, Left, Right, Choose, Back };

constexpr int kSpecialF1 = 1; // the window library's special-key codes
constexpr int kEscape = 27;
constexpr int kReturn = 13;
// The items' rows, in the overlay's -1..1 coordinates.
constexpr float kFirstRowY = 0.74f;
// With all 22 possible rows the last one lies at 0.74 - 21 * 0.06 = -0.52, just above the messages
// at -0.62; a larger step or more rows would run into them.
constexpr float kRowStep = 0.06f;
constexpr float kRowScale = 0.016f;

// One line of dot text, rebuilt only when its words change.
struct TextLine {
    std::string words;
    DotText* text = nullptr; // built on first use, kept until exit
    int length = 0;

    void set(const std::string& next) {
        // The null check makes the first call build even for empty words, which already equal the
        // initial `words`.
        if (text && next == words) return;
        words = next;
        if (!text) text = new DotText;
        length = static_cast<int>(words.size());
        text->build(words.data(), length, kSpacing);
    }
    // Left edge at x; scale as DotText::draw2D.
    void drawFrom(float x, float y, float scale, const float colour[4]) const {
        if (!text || length == 0) return;
        // draw2D centres its text on x, so the half width is added: 4 letters at scale 0.016 give
        // 4 * 1.2 * 0.016 = 0.0768.
        const float half = static_cast<float>(length) * (1.0f + 2.0f * kSpacing) * scale;
        text->draw2D(x + half, y, scale, 1.0f, colour);
    }
    void drawCentred(float y, float scale, const float colour[4]) const {
        if (text && length > 0) text->draw2D(0.0f, y, scale, 1.0f, colour);
    }
    static constexpr float kSpacing = 0.1f;
};

// The last key pressed: a key-up and key-down of it before the next update
// slot is the keyboard's auto-repeat, not a fresh press.
struct LastKey {
    bool special = false;
    int code = -1;
    bool held = false;
    bool releasedThisSlot = false;
};

struct Screen {
    bool open = false;
    OptionsItem items[kMaxOptionsItems];
    int count = 0;
    int selected = 0;
    int waitingAction = -1; // the action whose new key is awaited
    bool confirmingReset = false;
    OptionsMessages said;
    LastKey last;
    bool holdingClosingKey = false; // `last` closed the screen and may repeat
    TextLine title, labels[kMaxOptionsItems], values[kMaxOptionsItems], messages[2], note, help[2];
};

Screen screen;

// The value drawn beside an item's label.
std::string valueOf(const OptionsItem& item) {
    if (item.kind == ItemKey && screen.waitingAction == item.action) return "PRESS A KEY";
    if (item.kind == ItemResetAll) return screen.confirmingReset ? "SURE" : "";
    return optionsItemValue(item);
}

void refreshTexts() {
    Screen& s = screen;
    s.title.set("OPTIONS");
    for (int i = 0; i < s.count; ++i) {
        s.labels[i].set(optionsItemLabel(s.items[i]));
        s.values[i].set(valueOf(s.items[i]));
    }
    for (int i = 0; i < 2; ++i)
        s.messages[i].set(s.said.line[i]);
    s.note.set(s.said.fileNote);
    if (s.waitingAction >= 0) {
        s.help[0].set(std::string("PRESS A KEY FOR ") + optionsActionLabel(s.waitingAction));
        s.help[1].set("ESC OR THE PAD EAST BUTTON CANCELS");
    } else if (s.confirmingReset) {
        s.help[0].set("ENTER AGAIN RESETS EVERY SETTING");
        s.help[1].set("ESC OR AN ARROW KEEPS THEM");
    } else {
        s.help[0].set("ARROWS MOVE AND CHANGE - ENTER CHOOSES - ESC BACK");
        s.help[1].set("PAD - D-PAD MOVES - SOUTH CHOOSES - EAST OR BACK");
    }
}

void choose(Game& game) {
    const OptionsItem& item = screen.items[screen.selected];
    switch (item.kind) {
    case ItemKey:
        screen.waitingAction = item.action;
        screen.said.say("");
        break;
    case ItemDefaultKeys:
        resetOptionsKeys(game, screen.said);
        break;
    case ItemResetAll:
        // Only arms the reset; the next command decides, in command().
        screen.confirmingReset = true;
        break;
    case ItemDone:
        closeOptionsScreen(game);
        break;
    default:
        changeOptionsItem(game, item, +1, screen.said);
        break;
    }
}

void command(Game& game, Command c) {
    Screen& s = screen;
    // The armed reset eats the next command whatever it is: Choose resets, while an arrow or Back
    // merely disarms, without moving the selection or closing the screen.
    if (s.confirmingReset) {
        s.confirmingReset = false;
        if (c == Choose) resetEverySetting(game, s.said);
        refreshTexts();
        return;
    }
    switch (c) {
    case Up:
        // count is added before the modulo, since C++ would leave -1 % 22 at -1; from row 0 this
        // gives 21.
        s.selected = (s.selected + s.count - 1) % s.count;
        break;
    case Down:
        s.selected = (s.selected + 1) % s.count;
        break;
    case Left:
    case Right:
        changeOptionsItem(game, s.items[s.selected], c == Left ? -1 : +1, s.said);
        break;
    case Choose:
        choose(game);
        break;
    case Back:
        closeOptionsScreen(game);
        return;
    }
    refreshTexts();
}

bool canOpen(const Game& game) {
    return game.state == Title || pauseControl.paused;
}

// O and F1, unless the player has bound them to an action.
bool opensScreen(bool special, int code) {
    // An entry of 0 means that no action is bound to the key.
    if (special) return code == kSpecialF1 && keyBindings().special[kSpecialF1] == 0;
    return (code == 'o' || code == 'O') && keyBindings().character[code] == 0;
}

} // namespace

bool optionsScreenOpen() {
    return screen.open;
}

bool optionsTakeKey(bool special, int code) {
    return screen.open || opensScreen(special, code);
}

void openOptionsScreen(Game& game) {
    Screen& s = screen;
    s.open = true;
    s.selected = 0;
    s.waitingAction = -1;
    s.confirmingReset = false;
    s.said = OptionsMessages{};
    // Listed afresh at each opening, so the optional rows follow what the window system allows
    // now. `last` is left alone, so the opening key, if still held, counts as a repeat.
    s.count = listOptionsItems(s.items);
    // Whatever the keyboard held is let go: the game gets it back with the
    // next press after the screen closes.
    keyboardKeysUp(game, ~0);
    input.keyboardPressed = 0; // nor does a key tapped just before count as a tap after
    refreshTexts();
}

void closeOptionsScreen(Game&) {
    screen.open = false;
    screen.waitingAction = -1;
    screen.confirmingReset = false;
    // Set however the screen was closed; it matters only for repeats of the key in `last`, which
    // optionsKeyDown() then keeps from the game.
    screen.holdingClosingKey = true;
    // Pad buttons held now count again once let go.
    input.padIgnored = input.padButtons;
}

bool optionsKeyDown(Game& game, bool special, int code) {
    Screen& s = screen;
    LastKey& last = s.last;
    // Must be worked out before `last` is replaced. Down, up, down of one key within a slot counts
    // as a repeat; with an update slot between the release and the second press it is fresh.
    const bool repeat =
        last.special == special && last.code == code && (last.held || last.releasedThisSlot);
    last = LastKey{special, code, true, false};
    if (!s.open) {
        // Repeats of the closing key are swallowed until another key or a fresh press comes;
        // otherwise an ESC held to leave the screen would reach the game, where ESC while paused
        // abandons the run.
        if (s.holdingClosingKey && repeat) return true;
        s.holdingClosingKey = false;
        if (repeat || !canOpen(game) || !opensScreen(special, code)) return false;
        openOptionsScreen(game);
        return true;
    }
    if (s.waitingAction >= 0) {
        // The ENTER that chose the row may still be repeating; without this test it would be bound
        // at once.
        if (!repeat) {
            const int action = s.waitingAction;
            s.waitingAction = -1;
            bindOptionsKey(game, action, special, code, s.said);
        }
        refreshTexts();
        return true;
    }
    if (special) {
        if (code == SPECIAL_LEFT) command(game, Left);
        if (code == SPECIAL_UP) command(game, Up);
        if (code == SPECIAL_RIGHT) command(game, Right);
        if (code == SPECIAL_DOWN) command(game, Down);
        // Arrows may repeat to keep moving, but the F1 that opened the screen must not close it by
        // being held.
        if (code == kSpecialF1 && !repeat) command(game, Back);
        return true;
    }
    if (repeat) return true;
    if (code == kReturn || code == ' ') command(game, Choose);
    if (code == kEscape || code == 'o' || code == 'O') command(game, Back);
    return true;
}

bool optionsKeyUp(Game&, bool special, int code) {
    LastKey& last = screen.last;
    if (last.special == special && last.code == code) {
        last.held = false;
        last.releasedThisSlot = true;
    }
    return screen.open;
}

bool optionsUpdateSlot(Game& game, int padBefore, int padNow) {
    screen.last.releasedThisSlot = false;
    // Buttons down now and not at the last slot: with 0101 now and 0001 before, fresh is 0100, so
    // a held button acts once.
    const int fresh = padNow & ~padBefore;
    if (!screen.open) {
        if (!(fresh & PAD_WEST) || !canOpen(game)) return false;
        openOptionsScreen(game);
        input.padIgnored = padNow;
        return true;
    }
    if (screen.waitingAction >= 0) {
        if (fresh & (PAD_EAST | PAD_BACK)) {
            screen.waitingAction = -1;
            screen.said.say("NO KEY CHANGED");
            refreshTexts();
        }
        return true;
    }
    const struct {
        int button;
        Command command;
    } pad[] = {{PAD_UP, Up},        {PAD_DOWN, Down}, {PAD_LEFT, Left}, {PAD_RIGHT, Right},
               {PAD_SOUTH, Choose}, {PAD_EAST, Back}, {PAD_BACK, Back}};
    for (const auto& p : pad) {
        // An earlier button in the same slot may have closed the screen, for example South on
        // DONE; the rest must not act on it then.
        if (!screen.open) break;
        if (fresh & p.button) command(game, p.command);
    }
    return true;
}

void drawOptionsScreen() {
    const Screen& s = screen;
    if (!s.open) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The frame dimmed under the text.
    static const float quad[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    // Black at alpha 0.8 leaves 20% of the frame's brightness. The additive blend set afterwards
    // for the text could not darken anything, as black adds nothing.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.8f);
    glVertexPointer(3, GL_FLOAT, 0, quad);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    // The game's own colours: the title's blue, the banners' amber, the
    // score lines' grey, the missile alert's red.
    static const float title[4] = {0.8f, 0.9f, 1.0f, 1.0f};
    static const float shadow[4] = {0.2f, 0.35f, 0.65f, 1.0f};
    static const float chosen[4] = {1.0f, 0.85f, 0.45f, 1.0f};
    static const float plain[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    static const float alert[4] = {1.0f, 0.55f, 0.45f, 1.0f};
    static const float help[4] = {1.0f, 0.95f, 0.85f, 1.0f};

    s.title.drawCentred(0.855f, 0.04f, shadow);
    s.title.drawCentred(0.87f, 0.04f, title);
    for (int i = 0; i < s.count; ++i) {
        const float y = kFirstRowY - static_cast<float>(i) * kRowStep;
        const float* colour = i == s.selected ? chosen : plain;
        s.labels[i].drawFrom(-0.84f, y, kRowScale, colour);
        s.values[i].drawFrom(0.36f, y, kRowScale, colour);
    }
    s.messages[0].drawCentred(-0.62f, kRowScale, alert);
    s.messages[1].drawCentred(-0.68f, kRowScale, alert);
    s.note.drawCentred(-0.76f, 0.016f, alert);
    s.help[0].drawCentred(-0.85f, 0.016f, help);
    s.help[1].drawCentred(-0.91f, 0.016f, help);
}

void optionsTap(Game& game, float, float y) {
    if (!screen.open) return;
    if (screen.waitingAction >= 0) {
        screen.waitingAction = -1;
        screen.said.say("NO KEY CHANGED");
        refreshTexts();
        return;
    }
    // Each row reaches half a step to either side of its y: 0.62 gives (0.77 - 0.62) / 0.06 = 2.5,
    // so row 2, which is drawn at 0.62. Negative values are refused before the cast, which would
    // turn -0.5 into row 0.
    const float row = (kFirstRowY + kRowStep / 2.0f - y) / kRowStep;
    if (row < 0.0f || row >= static_cast<float>(screen.count)) return;
    screen.selected = static_cast<int>(row);
    command(game, Choose);
}

void optionsTapAtPixel(Game& game, int x, int y) {
    const PixelRect picture = display().picture();
    const int up = display().windowHeight() - 1 - y; // GL's rows count from the bottom
    if (x < picture.x || x >= picture.x + picture.width || up < picture.y ||
        up >= picture.y + picture.height)
        return;
    // The half aims at the pixel's centre: in a picture 640 wide, offset 0 becomes 0.5 / 640,
    // about -0.998 in the overlay. An empty picture never gets here, as the test above refuses
    // each point, so there is no division by zero.
    const float overlayX =
        (static_cast<float>(x - picture.x) + 0.5f) / static_cast<float>(picture.width);
    const float overlayY =
        (static_cast<float>(up - picture.y) + 0.5f) / static_cast<float>(picture.height);
    optionsTap(game, overlayX * 2.0f - 1.0f, overlayY * 2.0f - 1.0f);
}

OptionsScreenView optionsScreenView() {
    OptionsScreenView view;
    view.itemCount = screen.count;
    view.selected = screen.selected;
    for (int i = 0; i < screen.count; ++i) {
        const std::string value = valueOf(screen.items[i]);
        view.items[i] =
            std::string(optionsItemLabel(screen.items[i])) + (value.empty() ? "" : " " + value);
    }
    view.message[0] = screen.said.line[0];
    view.message[1] = screen.said.line[1];
    view.fileNote = screen.said.fileNote;
    view.help = screen.help[0].words;
    return view;
}

void resetOptionsScreen() {
    screen.open = false;
    screen.waitingAction = -1;
    screen.confirmingReset = false;
    screen.holdingClosingKey = false;
    // Without this, a test pressing the same key as the one before it could see a repeat.
    screen.last = LastKey{};
    screen.said = OptionsMessages{};
    optionsScreenSetUp() = OptionsScreenSetUp{};
}
