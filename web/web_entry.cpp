#include "web/web_entry.h"

#include <GL/gl.h>
#include <GL/glut.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "audio/sound_volume.h"
#include "core/display.h"
#include "core/game.h"
#include "platform/files/data_path.h"
#include "settings/key_bindings.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "settings/sound_settings.h"
#include "shell/focus.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/options_screen.h"
#include "web/web_main_loop.h"
#include "web/web_pads.h"
#include "web/web_window_system.h"

namespace {

WebWindowSystem webSystem;
WebPadSource webPads;

void keyboardCallback(unsigned char key, int, int) {
    keyDown(*theGame, key, webSystem.shiftHeld());
}
void keyboardUpCallback(unsigned char key, int, int) {
    keyUp(*theGame, key, webSystem.shiftHeld());
}
void specialCallback(int key, int, int) {
    specialDown(*theGame, key, webSystem.shiftHeld());
}
void specialUpCallback(int key, int, int) {
    specialUp(*theGame, key, webSystem.shiftHeld());
}

// The canvas fills the page; its drawing buffer follows the page's size in
// device pixels, and the display transform letterboxes the picture in it.
void fitCanvasToPage() {
    double cssWidth = 640, cssHeight = 480;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = static_cast<int>(std::lround(cssWidth * ratio));
    const int height = static_cast<int>(std::lround(cssHeight * ratio));
    emscripten_set_canvas_element_size("#canvas", width, height);
    display().setWindowSize(width, height);
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    fitCanvasToPage();
    return EM_FALSE;
}

// A hidden tab gets no animation frames and a page without the focus gets no
// keys: either pauses a run, as losing the window's focus does on the desktop,
// and lets go of every key the keyboard held (their releases go elsewhere).
void focusLost() {
    if (!theGame) return;
    onFocusLost(*theGame);
    releaseKeysNotHeld(*theGame, 0, false);
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden) focusLost();
    return EM_FALSE;
}

// A click (or a tap the browser turns into one) on the canvas chooses the
// OPTIONS screen's item under it; the canvas's CSS pixels to its own.
EM_BOOL onClick(int, const EmscriptenMouseEvent* event, void*) {
    if (!theGame || !optionsScreenOpen()) return EM_FALSE;
    const double ratio = emscripten_get_device_pixel_ratio();
    optionsTapAtPixel(*theGame, static_cast<int>(event->targetX * ratio),
                      static_cast<int>(event->targetY * ratio));
    return EM_TRUE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    focusLost();
    return EM_FALSE;
}

} // namespace

// Whether a key event with these GLUT codes (-1: not that kind of key) does
// anything in the game: the page leaves every other key to the browser.
extern "C" EMSCRIPTEN_KEEPALIVE int kestroKeyUsed(int special, int character) {
    const KeyBindings& bindings = keyBindings();
    if (special >= 0 && special < 256) return bindings.special[special] != 0;
    if (character >= 0 && character < 256) return bindings.character[character] != 0;
    return 0;
}

// The key word of the next update and the game's state (GameState), for the
// browser tests' checks of the page's controls.
extern "C" EMSCRIPTEN_KEEPALIVE int kestroKeyWord() {
    return theGame ? theGame->keys : 0;
}
// The touch controls of the page (touch.js): a pad's buttons and stick.
extern "C" EMSCRIPTEN_KEEPALIVE void kestroTouchPad(int padButtons, double stickX, double stickY) {
    webPads.touchButtons = padButtons;
    webPads.touchStick[0] = stickX;
    webPads.touchStick[1] = stickY;
}

extern "C" EMSCRIPTEN_KEEPALIVE int kestroGameState() {
    return theGame ? theGame->state : SetUp;
}

void useWebGameFolders() {
    setDataFolder(kWebGameFolder);
    chmod(kWebGameFolder, 0555);
}

void runWebGame() {
    static char name[] = "KESTRO-BLAST";
    static char* argv[] = {name, nullptr};
    int argc = 1;

    setWindowSystem(&webSystem);
    useWebGameFolders();

    glutInitWindowSize(640, 480);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutCreateWindow(name);
    glutKeyboardFunc(keyboardCallback);
    glutKeyboardUpFunc(keyboardUpCallback);
    glutSpecialFunc(specialCallback);
    glutSpecialUpFunc(specialUpCallback);
    fitCanvasToPage();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onBlur);
    emscripten_set_click_callback("#canvas", nullptr, EM_FALSE, onClick);

    // Key bindings, the pause and sound settings from settings.ini among the
    // saved files (the options screen writes the same file, in the IndexedDB
    // folder); the browser's gamepads.
    const std::string settingsFile = settingsPath();
    const SettingsRead settings = loadSettings(settingsFile);
    for (const std::string& message : settings.messages)
        std::fprintf(stderr, "kestro-blast: %s\n", message.c_str());
    startSettingsStore(settingsFile, settings.values);
    useControlSettings(settings.values);
    useSoundSettings(settings.values);
    setPadSource(&webPads);

    theGame = new Game();

    setStartGlState();

    runWebMainLoop();
}
