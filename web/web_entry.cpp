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
#include "shell/replay_player.h"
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

// The offscreen factor the settings and the renderer ask for (as the
// desktop's render_scale: auto draws 640 x 480 on a software renderer).
int renderFactor = 0;

// The canvas fills the page, its drawing buffer the page's size in device
// pixels, and the display transform letterboxes the picture in it. With a
// render factor the drawing buffer is the 640 x 480 picture times the factor
// instead, and the browser scales the canvas, placed where the letterbox
// puts the picture, to the page (the desktop's offscreen picture and blit,
// which WebGL 1 cannot do itself), unless the picture is smaller than that.
void fitCanvasToPage() {
    const double cssWidth = EM_ASM_DOUBLE({ return window.innerWidth; });
    const double cssHeight = EM_ASM_DOUBLE({ return window.innerHeight; });
    const double ratio = emscripten_get_device_pixel_ratio();
    int width = static_cast<int>(std::lround(cssWidth * ratio));
    int height = static_cast<int>(std::lround(cssHeight * ratio));
    const PixelRect picture = letterbox(width, height);
    const bool scaled = renderFactor > 0 && picture.width > 640 * renderFactor;
    if (scaled) {
        width = 640 * renderFactor;
        height = 480 * renderFactor;
        EM_ASM(
            {
                var c = Module.canvas;
                c.style.left = $0 + 'px';
                c.style.top = $1 + 'px';
                c.style.width = $2 + 'px';
                c.style.height = $3 + 'px';
                c.style.imageRendering = 'pixelated';
            },
            picture.x / ratio, picture.y / ratio, picture.width / ratio, picture.height / ratio);
    } else {
        EM_ASM({
            var c = Module.canvas;
            c.style.left = c.style.top = '0';
            c.style.width = c.style.height = '100%';
            c.style.imageRendering = "";
        });
    }
    emscripten_set_canvas_element_size("#canvas", width, height);
    display().setWindowSize(width, height);
}

// The renderer's own name: the browser shows pages "WebKit WebGL" unless
// asked through the debug extension.
std::string rendererName() {
    char name[256] = {};
    EM_ASM(
        {
            var gl = Module.ctx;
            var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
            var text = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL)
                            : (gl ? gl.getParameter(gl.RENDERER) : "");
            stringToUTF8(String(text), $0, 256);
        },
        name);
    return name;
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
// anything in the game (an action's, the options screen's or a replay's): the page
// leaves every other key to the browser.
extern "C" EMSCRIPTEN_KEEPALIVE int kestroKeyUsed(int special, int character) {
    const KeyBindings& bindings = keyBindings();
    if (special >= 0 && special < 256)
        return bindings.special[special] != 0 || optionsTakeKey(true, special) ||
               replayTakesKey(true, special);
    if (character >= 0 && character < 256)
        return bindings.character[character] != 0 || optionsTakeKey(false, character) ||
               replayTakesKey(false, character);
    return 0;
}

// A finger put down on the picture (touch.js), in the canvas's CSS pixels:
// true when the OPTIONS screen is open and took it as a tap on its items
// (the finger then presses nothing else).
extern "C" EMSCRIPTEN_KEEPALIVE int kestroTouchTap(double cssX, double cssY) {
    if (!theGame || !optionsScreenOpen()) return 0;
    const double ratio = emscripten_get_device_pixel_ratio();
    optionsTapAtPixel(*theGame, static_cast<int>(cssX * ratio), static_cast<int>(cssY * ratio));
    return 1;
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

extern "C" EMSCRIPTEN_KEEPALIVE int kestroOptionsOpen() {
    return optionsScreenOpen();
}
extern "C" EMSCRIPTEN_KEEPALIVE int kestroWatchingReplay() {
    return replayWatch.watching;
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

    // Key bindings, the pause, sound and picture settings from settings.ini
    // among the saved files; the browser's gamepads.
    // The options screen writes the same file, in the IndexedDB folder.
    const std::string settingsFile = settingsPath();
    const SettingsRead settings = loadSettings(settingsFile);
    for (const std::string& message : settings.messages)
        std::fprintf(stderr, "kestro-blast: %s\n", message.c_str());
    const std::string renderer = rendererName();
    renderFactor = offscreenFactorFor(settings.values.renderScale, renderer.c_str());
    if (renderFactor > 0)
        std::printf("kestro-blast: %s: the picture is drawn at %d x 640 x 480 and scaled\n",
                    renderer.c_str(), renderFactor);
    fitCanvasToPage();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onBlur);
    emscripten_set_click_callback("#canvas", nullptr, EM_FALSE, onClick);

    startSettingsStore(settingsFile, settings.values);
    useControlSettings(settings.values);
    useSoundSettings(settings.values);
    setPadSource(&webPads);

    theGame = new Game();

    setStartGlState();

    runWebMainLoop();
}
