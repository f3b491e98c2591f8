/*
 * Each action's bindings are kept as X keysyms and, when polled, compared with the server's map of
 * pressed keys. The keys still down become one bit per action, and whatever is missing from those
 * bits is released in the game. Until watchHeldKeys has run the lists are empty, so a poll finds
 * no action held.
 */
#include "desktop/held_keys.h"

#include <X11/Xlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/glut_window_system.h"
#include "settings/key_bindings.h"
#include "shell/focus.h"
#include "shell/keys.h"

namespace {

std::vector<KeySym> keysyms[kKeyActionCount];
// One interval back, so a first call at 0 ms already asks: 0 - (-50) is not below 50.
int askedMs = -kHeldKeysIntervalMs;

// "z, Z" -> its keysyms.
void addKeysyms(std::string_view list, std::vector<KeySym>& out) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        const KeySym sym = XStringToKeysym(std::string(name).c_str());
        // A name X does not know is dropped and the rest of the list still counts.
        if (sym != NoSymbol) out.push_back(sym);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

bool held(Display* display, const char keymap[32], KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display, sym);
    // One bit per keycode: code 38 is bit 6 of byte 4. Code 0 means no key gives this keysym.
    return code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0;
}

} // namespace

void watchHeldKeys(const KeyLists& lists) {
    for (int a = 0; a < kKeyActionCount; ++a) {
        keysyms[a].clear();
        // An invalid list is bound as its defaults.
        addKeysyms(validKeyList(lists.list[a]) ? lists.list[a] : keyActionNames[a].defaults,
                   keysyms[a]);
    }
}

void releaseKeysLetGoElsewhere(Game& game, int nowMs) {
    if (nowMs - askedMs < kHeldKeysIntervalMs) return;
    askedMs = nowMs;
    Display* display = gameDisplay();
    if (!display) return;
    char keymap[32];
    XQueryKeymap(display, keymap);
    int actions = 0;
    for (int a = 0; a < kKeyActionCount; ++a)
        for (KeySym sym : keysyms[a])
            if (held(display, keymap, sym)) actions |= 1 << a;
    releaseKeysNotHeld(game, actionKeyBits(actions), (actions & (1 << ActionHover)) != 0);
}
