/*
 * Turns comma-separated lists of X keysym names into bit tables that the key callbacks index by
 * code. One parser, forEachKey, walks a list for validation, binding, hints and lookups alike, so
 * they agree on which names can be bound; callbackKey gives it the code GLUT reports for each
 * keysym. bindKeys checks a list before binding it and puts the action's defaults in place of a
 * bad one. The finished tables live in one object inside current(), which keyBindings() hands out
 * and setKeyBindings() overwrites whole.
 */
#include "settings/key_bindings.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// Indexed by KeyAction, so the rows must keep the enum's order: row 7, "hover", is ActionHover.
// bindKeys falls back on these defaults without checking them, so each must itself be a valid key
// list.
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
    // Character and special codes overlap, so a code means nothing without this flag: 9 is Tab as
    // a character but F9 as a special key.
    bool special = false;
    int code = -1; // -1: the window library never reports this key
};

CallbackKey callbackKey(KeySym sym) {
    // Latin-1 keysyms are their own character codes.
    if (sym >= XK_space && sym <= XK_ydiaeresis) return {false, int(sym)};
    // Both ranges run without gaps, so the offset carries over: XK_F5 is 4 past XK_F1 and gives
    // GLUT_KEY_F1 + 4, which is GLUT_KEY_F5.
    if (sym >= XK_F1 && sym <= XK_F12) return {true, GLUT_KEY_F1 + int(sym - XK_F1)};
    struct Named {
        KeySym sym;
        bool special;
        int code;
    };
    // Keys outside those two ranges. The first five arrive through the character callback as ASCII
    // control codes, the rest through the special-key callback.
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

// The keys this game names itself: their X keysym name, as settings.ini
// writes it, and the short name the on-screen hints draw.
struct NamedKey {
    KeySym sym;
    const char* name;
    const char* hint;
};
// Hints must fit kMaxHintName, 7 characters, or keyHintName cuts them. Left and right modifiers
// share a hint but keep separate names, because keyNameOf has to tell them apart. Letters, digits
// and F1 to F12 have no row: keyHintName and keyNameOf build theirs directly.
const NamedKey kNamedKeys[] = {
    {XK_space, "space", "SPACE"},
    {XK_exclam, "exclam", "EXCLAM"},
    {XK_quotedbl, "quotedbl", "DQUOTE"},
    {XK_numbersign, "numbersign", "HASH"},
    {XK_dollar, "dollar", "DOLLAR"},
    {XK_percent, "percent", "PERCENT"},
    {XK_ampersand, "ampersand", "AMP"},
    {XK_apostrophe, "apostrophe", "QUOTE"},
    {XK_parenleft, "parenleft", "LPAREN"},
    {XK_parenright, "parenright", "RPAREN"},
    {XK_asterisk, "asterisk", "STAR"},
    {XK_plus, "plus", "PLUS"},
    {XK_comma, "comma", "COMMA"},
    {XK_minus, "minus", "MINUS"},
    {XK_period, "period", "PERIOD"},
    {XK_slash, "slash", "SLASH"},
    {XK_colon, "colon", "COLON"},
    {XK_semicolon, "semicolon", "SEMI"},
    {XK_less, "less", "LESS"},
    {XK_equal, "equal", "EQUAL"},
    {XK_greater, "greater", "GREATER"},
    {XK_question, "question", "QMARK"},
    {XK_at, "at", "AT"},
    {XK_bracketleft, "bracketleft", "LBRACK"},
    {XK_backslash, "backslash", "BSLASH"},
    {XK_bracketright, "bracketright", "RBRACK"},
    {XK_asciicircum, "asciicircum", "CARET"},
    {XK_underscore, "underscore", "USCORE"},
    {XK_grave, "grave", "GRAVE"},
    {XK_braceleft, "braceleft", "LBRACE"},
    {XK_bar, "bar", "BAR"},
    {XK_braceright, "braceright", "RBRACE"},
    {XK_asciitilde, "asciitilde", "TILDE"},
    {XK_Escape, "Escape", "ESC"},
    {XK_Return, "Return", "ENTER"},
    {XK_Tab, "Tab", "TAB"},
    {XK_BackSpace, "BackSpace", "BKSP"},
    {XK_Delete, "Delete", "DEL"},
    {XK_Left, "Left", "LEFT"},
    {XK_Up, "Up", "UP"},
    {XK_Right, "Right", "RIGHT"},
    {XK_Down, "Down", "DOWN"},
    {XK_Prior, "Prior", "PGUP"},
    {XK_Next, "Next", "PGDN"},
    {XK_Home, "Home", "HOME"},
    {XK_End, "End", "END"},
    {XK_Insert, "Insert", "INS"},
    {XK_Num_Lock, "Num_Lock", "NUMLOCK"},
    {XK_Begin, "Begin", "BEGIN"},
    {XK_Shift_L, "Shift_L", "SHIFT"},
    {XK_Shift_R, "Shift_R", "SHIFT"},
    {XK_Control_L, "Control_L", "CTRL"},
    {XK_Control_R, "Control_R", "CTRL"},
    {XK_Alt_L, "Alt_L", "ALT"},
    {XK_Alt_R, "Alt_R", "ALT"},
};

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
    // Tested ahead of the loop so that a blank list gets its own message rather than "an empty key
    // name".
    if (trim(text).empty()) return fail("no key named");
    size_t from = 0;
    // Names are handed to `each` as they are read, so on failure the ones before the bad name have
    // already been delivered. In "z,", the text after the comma is empty and the walk fails, but
    // only after z was passed on.
    for (;;) {
        const size_t comma = text.find(',', from);
        // Copied into a string because XStringToKeysym needs a terminated one. Case matters to it:
        // "Left" is a key, "left" is not.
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
    // Anything else, accented letters included, is its own other case; bindAction then sets the
    // same bit twice, which changes nothing.
    return c;
}

// Expects a list that validKeyList accepts, since the result of the walk is ignored. Bits are
// added with |=, so one key can serve several actions: bound to left (bit 0) and start (bit 8) its
// entry is 1 + 256 = 257. Codes stay below 256, the length of both tables.
void bindAction(KeyBindings& b, int action, std::string_view list) {
    forEachKey(list, nullptr, [&](KeySym sym, CallbackKey key) {
        if (key.special) {
            b.special[key.code] |= 1 << action;
        } else {
            b.character[key.code] |= 1 << action;
            b.character[otherCase(key.code)] |= 1 << action;
        }
        // The bound is the array's length, so a long list cannot write past its end.
        if (action == ActionHover && b.hoverKeyCount < KeyBindings::kMaxHoverKeys)
            b.hoverKeysyms[b.hoverKeyCount++] = sym;
    });
}

KeyBindings& current() {
    // Built from the defaults on the first call, whichever of keyBindings() and setKeyBindings()
    // makes it.
    static KeyBindings bindings = bindKeys(KeyLists());
    return bindings;
}

} // namespace

std::string keyHintName(std::string_view list) {
    std::string name;
    bool first = true;
    // The walk covers the whole list though only its first key is used, so a bad name later on
    // still yields "".
    const bool named = forEachKey(list, nullptr, [&](KeySym sym, CallbackKey) {
        // A separate flag, not name.empty(): a first key without a hint leaves the name empty, and
        // the second key must not fill it.
        if (!first) return;
        first = false;
        if (sym >= XK_a && sym <= XK_z) {
            name = char('A' + (sym - XK_a));
        } else if ((sym >= XK_A && sym <= XK_Z) || (sym >= XK_0 && sym <= XK_9)) {
            name = char(sym);
        } else if (sym >= XK_F1 && sym <= XK_F12) {
            const int number = int(sym - XK_F1) + 1;
            // Two-digit numbers are spelled '1' plus the remainder: F12 gives '0' + 12 - 10, which
            // is '2'.
            name = number < 10 ? std::string{'F', char('0' + number)}
                               : std::string{'F', '1', char('0' + number - 10)};
        } else {
            for (const NamedKey& key : kNamedKeys)
                if (key.sym == sym) name = key.hint;
        }
    });
    if (!named) return std::string();
    if (name.empty()) {
        // Any other key the game reads (the rest of Latin-1): its keysym
        // name in the font's letters and digits, cut short ("ADIAERE").
        for (char c : trim(list.substr(0, list.find(',')))) {
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
        }
    }
    // bindKeys copies the hint into an array of kMaxHintName + 1 characters, so this length leaves
    // room for the final zero.
    if (name.size() > size_t(KeyBindings::kMaxHintName)) name.resize(KeyBindings::kMaxHintName);
    return name;
}

std::string keyNameOf(bool special, int code) {
    if (special) {
        if (code >= GLUT_KEY_F1 && code <= GLUT_KEY_F12) {
            const int number = code - GLUT_KEY_F1 + 1;
            return number < 10 ? std::string{'F', char('0' + number)}
                               : std::string{'F', '1', char('0' + number - 10)};
        }
    } else {
        // Folded to lower case: 'W' becomes "w", and binding "w" covers both cases again.
        if (code >= 'A' && code <= 'Z') code = otherCase(code);
        if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9'))
            return std::string(1, char(code));
        if (code < 0 || code > 0x7f) return std::string();
    }
    // Compares through callbackKey, so this reverse lookup cannot disagree with the forward one:
    // character 27 matches the row whose keysym translates to it, "Escape".
    for (const NamedKey& key : kNamedKeys) {
        const CallbackKey reported = callbackKey(key.sym);
        if (reported.special == special && reported.code == code) return key.name;
    }
    return std::string();
}

bool listHasKey(std::string_view list, bool special, int code) {
    bool found = false;
    forEachKey(list, nullptr, [&](KeySym, CallbackKey key) {
        // The other case is tried for characters only. GLUT_KEY_UP is 101, the code of 'e', and
        // without the guard it would also match special code 69, 'E'.
        found |= key.special == special &&
                 (key.code == code || (!special && otherCase(key.code) == code));
    });
    return found;
}

// Splits the text itself instead of using forEachKey, so names that cannot be bound are kept as
// written. Empty parts are dropped: "z,,x" without x gives "z". Removing the only key gives "",
// which validKeyList refuses.
std::string listWithoutKey(std::string_view list, bool special, int code) {
    std::string kept;
    size_t from = 0;
    for (;;) {
        const size_t comma = list.find(',', from);
        const std::string_view name =
            trim(list.substr(from, comma == std::string_view::npos ? list.npos : comma - from));
        if (!name.empty() && !listHasKey(name, special, code)) {
            if (!kept.empty()) kept += ", ";
            kept += name;
        }
        if (comma == std::string_view::npos) return kept;
        from = comma + 1;
    }
}

bool validKeyList(std::string_view text, std::string* why) {
    return forEachKey(text, why, [](KeySym, CallbackKey) {});
}

KeyBindings bindKeys(const KeyLists& lists) {
    KeyBindings b;
    for (int a = 0; a < kKeyActionCount; ++a) {
        // Checked as a whole before binding; otherwise the names ahead of a bad one would already
        // have set their bits.
        const std::string_view list = validKeyList(lists.list[a])
                                          ? std::string_view(lists.list[a])
                                          : std::string_view(keyActionNames[a].defaults);
        bindAction(b, a, list);
        const std::string hint = keyHintName(list);
        // copy() adds no terminator; the zeroed array, one longer than the longest hint, supplies
        // it.
        hint.copy(b.hintNames[a], KeyBindings::kMaxHintName);
    }
    return b;
}

const KeyBindings& keyBindings() {
    return current();
}

void setKeyBindings(const KeyBindings& bindings) {
    // Assigns into the same object, so references obtained earlier from keyBindings() see the new
    // tables.
    current() = bindings;
}
