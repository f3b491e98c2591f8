#include "platform/glut_entry.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <csignal>
#include <string>

#include "audio/sound_volume.h"
#include "platform/display_check.h"
#include "platform/focus_watch.h"
#include "platform/glut_window_system.h"
#include "platform/message_box.h"
#include "platform/pad_sdl.h"
#include "platform/settings.h"
#include "platform/software_rasteriser.h"
#include "platform/window_icon.h"
#include "shell/display.h"
#include "shell/focus.h"
#include "shell/frame_loop.h"
#include "shell/game.h"
#include "shell/input.h"
#include "shell/keys.h"
#include "shell/options.h"

namespace {

GlutWindowSystem glutSystem;
FocusWatch focusWatch;

void idleCallback() {
    if (focusWatch.lost(glutSystem.elapsedMs())) onFocusLost(*theGame);
    onIdle();
}
void displayCallback() {
    onDisplay();
}
void keyboardCallback(unsigned char key, int, int) {
    keyDown(*theGame, key, glutSystem.shiftHeld());
}
void keyboardUpCallback(unsigned char key, int, int) {
    keyUp(*theGame, key, glutSystem.shiftHeld());
}
void specialUpCallback(int key, int, int) {
    specialUp(*theGame, key, glutSystem.shiftHeld());
}
void specialCallback(int key, int, int) {
    specialDown(*theGame, key, glutSystem.shiftHeld());
}
void reshapeCallback(int width, int height) {
    display().setWindowSize(width, height);
}

// Gamepads, read before every update. A machine without a joystick layer
// plays on the keyboard after one line.
void startPads() {
    static SdlPadSource pads;
    if (!pads.started()) showMessageBox("kestro-blast", ("no gamepads: " + pads.error()).c_str());
    setPadSource(&pads);
}

} // namespace

int runGlutGame(const LaunchOptions& options) {
    // The library sees this fixed argument list, never the process's own.
    static char name[] = "KESTRO-BLAST";
    static char second[] = "bar";
    static char* argv[] = {name, second, nullptr};
    int argc = 2;
    if (!requireDisplay()) return 1;

    // A report line into a closed pipe must not end the game: the write
    // fails quietly instead.
    std::signal(SIGPIPE, SIG_IGN);

    setWindowSystem(&glutSystem);
    glutInitWindowSize(options.windowWidth > 0 ? options.windowWidth : 640,
                       options.windowHeight > 0 ? options.windowHeight : 480);
    chooseSoftwareRasteriserThreads();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE); // no depth buffer: drawing order decides
    glutCreateWindow(name);
    restoreSoftwareRasteriserEnvironment();
    if (options.fullscreen) glutFullScreen();

    glutIdleFunc(idleCallback);
    glutDisplayFunc(displayCallback);
    glutKeyboardFunc(keyboardCallback);
    glutKeyboardUpFunc(keyboardUpCallback);
    glutSpecialUpFunc(specialUpCallback);
    glutSpecialFunc(specialCallback);
    glutReshapeFunc(reshapeCallback);

    setWindowIcon(gameDisplay(), name); // no window found: the default icon stays

    const SettingsRead settings = loadSettings(settingsPath());
    for (const std::string& message : settings.messages)
        showMessageBox("kestro-blast", message.c_str());
    useControlSettings(settings.values);
    startPads();
    useSoundSettings(settings.values);

    theGame = new Game();

    display().viewport(0, 0, 640, 480);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glClear(GL_COLOR_BUFFER_BIT);

    // Leaving the loop ends the process with status 0 from inside freeglut
    // (its default action); the lines below run only if it ever returns.
    glutMainLoop();

    delete theGame;
    theGame = nullptr;
    return 0;
}
