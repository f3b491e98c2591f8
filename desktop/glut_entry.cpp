#include "desktop/glut_entry.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio/sound_volume.h"
#include "core/display.h"
#include "core/game.h"
#include "desktop/glut_window.h"
#include "desktop/held_keys.h"
#include "platform/files/message_box.h"
#include "platform/gl/software_rasteriser.h"
#include "platform/pads/pad_sdl_start.h"
#include "platform/process/ending_signal.h"
#include "platform/sound/wave_out.h"
#include "platform/window/display_check.h"
#include "platform/window/focus_watch.h"
#include "platform/window/glut_window_system.h"
#include "platform/window/window_icon.h"
#include "settings/key_bindings.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "settings/sound_settings.h"
#include "shell/focus.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/options.h"
#include "shell/options_screen.h"

namespace {

GlutWindowSystem glutSystem;
FocusWatch focusWatch;

// Gamepads, read before every update once they have started. They start
// after the first title frame is on the screen (or after a second, for a
// window that never shows), off the main thread. A machine without SDL or
// without a joystick layer plays on the keyboard after one line.
PadSdlStart padStart;
const int kPadStartLatestMs = 1000;

void collectPads() {
    if (!padStart.collect()) return;
    SdlPadSource& pads = padStart.pads();
    if (pads.started())
        setPadSource(&pads);
    else
        showMessageBox("kestro-blast", ("no gamepads: " + pads.error()).c_str());
}

// The window library's clock starts at the end of glutInit, so the first
// update would wait until 17 ms from there (4-5 ms after the first black
// frame): the set-up update, and so the title, need not wait for it.
bool firstIdle = true;

void idleCallback() {
    const int now = glutSystem.elapsedMs();
    if (firstIdle) makeUpdateDue(now);
    firstIdle = false;
    if (now >= kPadStartLatestMs && theGame->state != SetUp) padStart.begin();
    collectPads();
    if (focusWatch.lost(now)) onFocusLost(*theGame);
    if (!focusWatch.held()) releaseKeysLetGoElsewhere(*theGame, now);
    onIdle();
}
void displayCallback() {
    onDisplay();
    if (theGame->state != SetUp) padStart.begin(); // the title is on the screen
}
void keyboardCallback(unsigned char key, int, int) {
    if (windowKeyDown(key)) return; // Alt+Enter
    keyDown(*theGame, key, glutSystem.shiftHeld());
}
void keyboardUpCallback(unsigned char key, int, int) {
    if (windowKeyUp(key)) return;
    keyUp(*theGame, key, glutSystem.shiftHeld());
}
void specialUpCallback(int key, int, int) {
    if (windowSpecialUp(key)) return;
    specialUp(*theGame, key, glutSystem.shiftHeld());
}
void specialCallback(int key, int, int) {
    if (windowSpecialDown(key)) return; // F11
    specialDown(*theGame, key, glutSystem.shiftHeld());
}

// The game object needs neither the window nor GL: its sounds, music, particle
// pools, first field and score file are made on a second thread while the
// window library connects and loads the driver (about 25 and 50 ms of the
// start, docs/PERFORMANCE.md), and so is the cloud image of the set-up
// update. Nothing else runs on that thread, and the main thread touches none
// of it before the join. The cloud image's numbers are drawn in the same
// place of the shared generator's sequence as in the update: from the end of
// `new Game` to the set-up update nothing else draws one (the black frames
// before it draw nothing, the texts and the pads none).
std::thread gameBuilder;
Game* builtGame = nullptr;

void joinGameBuilder() {
    if (gameBuilder.joinable()) gameBuilder.join();
}

} // namespace

int runGlutGame(const LaunchOptions& options) {
    // The library sees this fixed argument list, never the process's own.
    static char name[] = "KESTRO-BLAST";
    static char second[] = "bar";
    static char* argv[] = {name, second, nullptr};
    int argc = 2;
    PadSdlStart::keepBusFromLaunching(); // before any thread starts
    reportEndingSignals();
    if (!requireDisplay()) return 1;

    // A report line into a closed pipe must not end the game: the write
    // fails quietly instead.
    std::signal(SIGPIPE, SIG_IGN);

    setWindowSystem(&glutSystem);
    glutSystem.hoverKeysyms = keyBindings().hoverKeysyms;
    glutSystem.hoverKeyCount = &keyBindings().hoverKeyCount;
    glutSystem.toggleWindowFullscreen = toggleGameFullscreen;
    glutSystem.windowFullscreen = gameWindowFullscreen;
    const std::string settingsFile = settingsPath();
    const SettingsRead settings = loadSettings(settingsFile);
    for (const std::string& message : settings.messages)
        showMessageBox("kestro-blast", message.c_str());
    const WindowStart start = windowStart(settings.values, options);

    // Everything the game object reads is set before its thread starts, in
    // the order of the messages it may show. The sound device opens here:
    // its libraries' quietened standard error must not hide another
    // thread's lines, and the device must close after the join at exit.
    startSettingsStore(settingsFile, settings.values);
    useControlSettings(settings.values);
    useSoundSettings(settings.values);
    optionsScreenSetUp().renderScale = true;
    optionsScreenSetUp().bindingsChanged = watchHeldKeys;
    waveBackend();
    int startWidth = 0, startHeight = 0;
    startPixels(start, startWidth, startHeight);
    chooseSoftwareRasteriserThreads(startWidth, startHeight);
    gameBuilder = std::thread([] {
        builtGame = new Game();
        builtGame->prepareCloudImage();
    });
    std::atexit(joinGameBuilder); // freeglut may end the process from glutInit

    glutInitWindowSize(start.width, start.height);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE); // no depth buffer: drawing order decides
    glutCreateWindow(name);
    setUpGameWindow(name, start, settings.values);

    glutIdleFunc(idleCallback);
    glutDisplayFunc(displayCallback);
    glutKeyboardFunc(keyboardCallback);
    glutKeyboardUpFunc(keyboardUpCallback);
    glutSpecialUpFunc(specialUpCallback);
    glutSpecialFunc(specialCallback);

    setWindowIcon(gameDisplay(), name); // no window found: the default icon stays

    watchHeldKeys(settings.values.keys);

    joinGameBuilder();
    theGame = builtGame;
    restoreSoftwareRasteriserEnvironment(); // after the thread's last read

    setStartGlState();

    // Leaving the loop ends the process with status 0 from inside freeglut
    // (its default action); the lines below run only if it ever returns.
    glutMainLoop();

    delete theGame;
    theGame = nullptr;
    return 0;
}
