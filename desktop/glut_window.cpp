/*
 * Freeglut's reshape events and the fullscreen keys feed one keeper, which decides when the
 * window's values are due to be written; a due write copies them into the settings store and saves
 * it. The keeper stays empty until setUpGameWindow fills it, so a toggle before then changes the
 * mode without recording it. The key functions return true for events that the callbacks must not
 * pass on to the game.
 */
#include "desktop/glut_window.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "core/display.h"
#include "platform/files/message_box.h"
#include "platform/window/glut_window_system.h"
#include "platform/window/window_identity.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "settings/window_settings.h"
#include "shell/options.h"

namespace {

constexpr int kEnter = 13;

std::optional<WindowSettingsKeeper> keeper;
bool fullscreenNow = false; // the window's mode (the keeper knows what the file says)

bool toldWhyNotSaved = false; // a file the game will not write is named once a run

// The window's own values go into the run's settings, which are written
// with whatever else the player has changed in the game.
void writeIfDue() {
    // A later reshape does not cancel the timers already started, so one drag can fire several;
    // those that find nothing due end here.
    if (!keeper || !keeper->due(glutGet(GLUT_ELAPSED_TIME))) return;
    Settings& values = settingsStore().values;
    values.fullscreen = keeper->settings().fullscreen;
    values.windowWidth = keeper->settings().windowWidth;
    values.windowHeight = keeper->settings().windowHeight;
    std::string problem;
    if (settingsStore().save(&problem) != SettingsStore::NotWritten || problem.empty()) return;
    if (toldWhyNotSaved) return;
    toldWhyNotSaved = true;
    showMessageBox("kestro-blast", problem.c_str());
}

void settleTimer(int) {
    writeIfDue();
}

void reshapeCallback(int width, int height) {
    display().setWindowSize(width, height);
    if (!keeper) return;
    keeper->resized(width, height, glutGet(GLUT_ELAPSED_TIME));
    // A little after the size would have settled; later reshapes push it on.
    glutTimerFunc(WindowSettingsKeeper::kSettleMs + 20, settleTimer, 0);
}

void toggleFullscreen() {
    glutFullScreenToggle();
    // Flipped by hand, not read back from freeglut, so it matches the window only while mode
    // changes go through here or setUpGameWindow.
    fullscreenNow = !fullscreenNow;
    if (!keeper) return;
    keeper->fullscreenToggled(!keeper->fullscreen());
    writeIfDue();
}

bool altHeld() {
    return (glutGetModifiers() & GLUT_ACTIVE_ALT) != 0;
}

} // namespace

WindowStart windowStart(const Settings& settings, const LaunchOptions& options) {
    WindowStart start;
    start.fullscreen = options.fullscreen || settings.fullscreen;
    // The command line's size counts only as a pair: 800 by 0 falls back to both values from the
    // settings. Fullscreen is an "or", so the options can switch it on but not off.
    const bool sized = options.windowWidth > 0 && options.windowHeight > 0;
    start.width = sized ? options.windowWidth : settings.windowWidth;
    start.height = sized ? options.windowHeight : settings.windowHeight;
    return start;
}

void startPixels(const WindowStart& start, int& width, int& height) {
    width = start.width;
    height = start.height;
    // Null for a windowed start as well as for a missing display; both keep the size from `start`.
    Display* display = start.fullscreen ? gameDisplay() : nullptr;
    if (display == nullptr) return;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
}

void setUpGameWindow(const char* title, const WindowStart& start, const Settings& settings) {
    // Handed over directly, since reshapeCallback is not registered yet.
    display().setWindowSize(start.width, start.height);
    // Needs a current GL context, hence the call after glutCreateWindow.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    display().setOffscreenFactor(offscreenFactorFor(settings.renderScale, renderer));
    keeper.emplace(settings, start.fullscreen, start.width, start.height);
    glutReshapeFunc(reshapeCallback);
    // The smallest window the picture is made for, as settings.ini takes.
    setWindowIdentity(gameDisplay(), title, kWindowMinWidth, kWindowMinHeight);
    fullscreenNow = start.fullscreen;
    // Last, so that the resize it causes finds the keeper filled and the reshape callback in
    // place.
    if (start.fullscreen) glutFullScreen();
}

void toggleGameFullscreen() {
    toggleFullscreen();
}

bool gameWindowFullscreen() {
    return fullscreenNow;
}

bool windowKeyDown(unsigned char character) {
    if (character != kEnter || !altHeld()) return false;
    toggleFullscreen();
    return true;
}

bool windowKeyUp(unsigned char character) {
    // Alt must still be down: if it is let go first, Enter's release goes on to the game.
    return character == kEnter && altHeld();
}

bool windowSpecialDown(int key) {
    if (key != GLUT_KEY_F11) return false;
    toggleFullscreen();
    return true;
}

bool windowSpecialUp(int key) {
    return key == GLUT_KEY_F11;
}
