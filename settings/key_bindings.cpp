#include "settings/key_bindings.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

const KeyActionName keyActionNames[kKeyActionCount] = {
    {"left", "Left"},   {"up", "Up"},       {"right", "Right"}, {"down", "Down"},
    {"shot", "z"},      {"missile", "x"},   {"zoom", "v"},      {"hover", "Shift_L, Shift_R"},
    {"start", "space"}, {"back", "Escape"}, {"pause", "p"},     {"mute", "m"},
};

KeyLists::KeyLists() {
    for (int a = 0; a < kKeyActionCount; ++a)
        list[a] = keyActionNames[a].defaults;
}

namespace {

// A key as its callback reports it.
struct CallbackKey {
    bool special = false;
    int code = -1; // -1: the window library never reports this key
};

CallbackKey callbackKey(KeySym sym) {
    // Latin-1 keysyms are their own character codes.
    if (sym >= XK_space && sym <= XK_ydiaeresis) return {false, int(sym)};
    if (sym >= XK_F1 && sym <= XK_F12) return {true, GLUT_KEY_F1 + int(sym - XK_F1)};
    struct Named {
        KeySym sym;
        bool special;
        int code;
    };
    static const Named named[] = {
        {XK_Escape, false, 27},
        {XK_Return, false, 13},
        {XK_Tab, false, 9},
        {XK_BackSpace, false, 8},
        {XK_Delete, false, 127},
        {XK_Left, true, GLUT_KEY_LEFT},
        {XK_Up, true, GLUT_KEY_UP},
        {XK_Right, true, GLUT_KEY_RIGHT},
        {XK_Down, true, GLUT_KEY_DOWN},
        {XK_Prior, true, GLUT_KEY_PAGE_UP},
        {XK_Next, true, GLUT_KEY_PAGE_DOWN},
        {XK_Home, true, GLUT_KEY_HOME},
        {XK_End, true, GLUT_KEY_END},
        {XK_Insert, true, GLUT_KEY_INSERT},
        {XK_Num_Lock, true, GLUT_KEY_NUM_LOCK},
        {XK_Begin, true, GLUT_KEY_BEGIN},
        {XK_Shift_L, true, GLUT_KEY_SHIFT_L},
        {XK_Shift_R, true, GLUT_KEY_SHIFT_R},
        {XK_Control_L, true, GLUT_KEY_CTRL_L},
        {XK_Control_R, true, GLUT_KEY_CTRL_R},
        {XK_Alt_L, true, GLUT_KEY_ALT_L},
        {XK_Alt_R, true, GLUT_KEY_ALT_R},
    };
    for (const Named& n : named)
        if (n.sym == sym) return {n.special, n.code};
    return {};
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Calls `each(name, keysym, key)` for every name of the list; stops at the
// first one that cannot be bound, saying why.
template <class Each> bool forEachKey(std::string_view text, std::string* why, Each each) {
    auto fail = [&](const std::string& what) {
        if (why) *why = what;
        return false;
    };
    if (trim(text).empty()) return fail("no key named");
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        const std::string name(
            trim(text.substr(from, comma == std::string_view::npos ? text.npos : comma - from)));
        if (name.empty()) return fail("an empty key name");
        const KeySym sym = XStringToKeysym(name.c_str());
        if (sym == NoSymbol) return fail("no key is named '" + name + "'");
        const CallbackKey key = callbackKey(sym);
        if (key.special && key.code == GLUT_KEY_F11) return fail("F11 always toggles fullscreen");
        if (key.code < 0) return fail("the game cannot read the key '" + name + "'");
        each(sym, key);
        if (comma == std::string_view::npos) return true;
        from = comma + 1;
    }
}

// Letters count with and without SHIFT (or Caps Lock), as the game's own
// keys always have.
int otherCase(int c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    return c;
}

void bindAction(KeyBindings& b, int action, std::string_view list) {
    forEachKey(list, nullptr, [&](KeySym sym, CallbackKey key) {
        if (key.special) {
            b.special[key.code] |= 1 << action;
        } else {
            b.character[key.code] |= 1 << action;
            b.character[otherCase(key.code)] |= 1 << action;
        }
        if (action == ActionHover && b.hoverKeyCount < KeyBindings::kMaxHoverKeys)
            b.hoverKeysyms[b.hoverKeyCount++] = sym;
    });
}

KeyBindings& current() {
    static KeyBindings bindings = bindKeys(KeyLists());
    return bindings;
}

} // namespace

bool validKeyList(std::string_view text, std::string* why) {
    return forEachKey(text, why, [](KeySym, CallbackKey) {});
}

KeyBindings bindKeys(const KeyLists& lists) {
    KeyBindings b;
    for (int a = 0; a < kKeyActionCount; ++a)
        bindAction(b, a, validKeyList(lists.list[a]) ? lists.list[a] : keyActionNames[a].defaults);
    return b;
}

const KeyBindings& keyBindings() {
    return current();
}

void setKeyBindings(const KeyBindings& bindings) {
    current() = bindings;
}
