// Key names for the web build, where no X library translates them: the X
// keysym names that settings.ini's [keys] may use and that a browser's
// keyboard reports through GLUT.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

// Has the name and C linkage of Xlib's own function, so code that calls XStringToKeysym links to
// this one. A single character is answered from its code, a longer name from the table.
extern "C" KeySym XStringToKeysym(const char* name) {
    // The null test has to come first, since the second one reads through the pointer.
    if (!name || !*name) return NoSymbol;
    // A printable Latin-1 character names itself ("z", "Z", "5").
    if (name[1] == '\0' && name[0] > ' ' && name[0] < 0x7f)
        return static_cast<KeySym>(static_cast<unsigned char>(name[0]));
    // Static, so the table is not rebuilt on each call. Punctuation can be reached two ways: "+"
    // returns its code 0x2b above, and "plus" finds XK_plus, the same value. A space is outside
    // the single-character range and needs its name "space". Prior and Page_Up share one symbol,
    // as do Next and Page_Down.
    static const struct {
        const char* name;
        KeySym sym;
    } named[] = {
        {"space", XK_space},
        {"exclam", XK_exclam},
        {"quotedbl", XK_quotedbl},
        {"numbersign", XK_numbersign},
        {"dollar", XK_dollar},
        {"percent", XK_percent},
        {"ampersand", XK_ampersand},
        {"apostrophe", XK_apostrophe},
        {"parenleft", XK_parenleft},
        {"parenright", XK_parenright},
        {"asterisk", XK_asterisk},
        {"plus", XK_plus},
        {"comma", XK_comma},
        {"minus", XK_minus},
        {"period", XK_period},
        {"slash", XK_slash},
        {"colon", XK_colon},
        {"semicolon", XK_semicolon},
        {"less", XK_less},
        {"equal", XK_equal},
        {"greater", XK_greater},
        {"question", XK_question},
        {"at", XK_at},
        {"bracketleft", XK_bracketleft},
        {"backslash", XK_backslash},
        {"bracketright", XK_bracketright},
        {"asciicircum", XK_asciicircum},
        {"underscore", XK_underscore},
        {"grave", XK_grave},
        {"braceleft", XK_braceleft},
        {"bar", XK_bar},
        {"braceright", XK_braceright},
        {"asciitilde", XK_asciitilde},
        {"Escape", XK_Escape},
        {"Return", XK_Return},
        {"Tab", XK_Tab},
        {"BackSpace", XK_BackSpace},
        {"Delete", XK_Delete},
        {"Left", XK_Left},
        {"Up", XK_Up},
        {"Right", XK_Right},
        {"Down", XK_Down},
        {"Prior", XK_Prior},
        {"Page_Up", XK_Prior},
        {"Next", XK_Next},
        {"Page_Down", XK_Next},
        {"Home", XK_Home},
        {"End", XK_End},
        {"Insert", XK_Insert},
        {"Num_Lock", XK_Num_Lock},
        {"Begin", XK_Begin},
        {"Shift_L", XK_Shift_L},
        {"Shift_R", XK_Shift_R},
        {"Control_L", XK_Control_L},
        {"Control_R", XK_Control_R},
        {"Alt_L", XK_Alt_L},
        {"Alt_R", XK_Alt_R},
        {"F1", XK_F1},
        {"F2", XK_F2},
        {"F3", XK_F3},
        {"F4", XK_F4},
        {"F5", XK_F5},
        {"F6", XK_F6},
        {"F7", XK_F7},
        {"F8", XK_F8},
        {"F9", XK_F9},
        {"F10", XK_F10},
        {"F11", XK_F11},
        {"F12", XK_F12},
    };
    // The comparison is exact, capitals included: "Escape" is found but "escape" is not. Names are
    // unique in the table, so the order of the rows does not affect the result.
    for (const auto& n : named)
        if (std::strcmp(n.name, name) == 0) return n.sym;
    // A name in neither group, such as "F13", gets the same answer as an empty one.
    return NoSymbol;
}
