#include "platform/glut_entry.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "audio/sound_volume.h"
#include "platform/glut_window_system.h"
#include "platform/settings.h"
#include "platform/window_icon.h"
#include "shell/frame_loop.h"
#include "shell/game.h"
#include "shell/keys.h"
#include "shell/options.h"

namespace {

GlutWindowSystem glutSystem;

void idleCallback() {
    onIdle();
}
void displayCallback() {
    onDisplay();
}
void keyboardCallback(unsigned char key, int, int) {
    keyDown(*theGame, key);
}
void keyboardUpCallback(unsigned char key, int, int) {
    keyUp(*theGame, key);
}
void specialUpCallback(int key, int, int) {
    specialUp(*theGame, key, glutSystem.shiftHeld());
}
void specialCallback(int key, int, int) {
    specialDown(*theGame, key, glutSystem.shiftHeld());
}

} // namespace

int runGlutGame(const LaunchOptions& options) {
    // The library sees this fixed argument list, never the process's own.
    static char name[] = "KESTRO-BLAST";
    static char second[] = "bar";
    static char* argv[] = {name, second, nullptr};
    int argc = 2;

    // A report line into a closed pipe must not end the game: the write
    // fails quietly instead.
    std::signal(SIGPIPE, SIG_IGN);

    setWindowSystem(&glutSystem);
    glutInitWindowSize(options.windowWidth > 0 ? options.windowWidth : 640,
                       options.windowHeight > 0 ? options.windowHeight : 480);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE); // no depth buffer: drawing order decides
    glutCreateWindow(name);
    if (options.fullscreen) glutFullScreen();

    glutIdleFunc(idleCallback);
    glutDisplayFunc(displayCallback);
    glutKeyboardFunc(keyboardCallback);
    glutKeyboardUpFunc(keyboardUpCallback);
    glutSpecialUpFunc(specialUpCallback);
    glutSpecialFunc(specialCallback);

    setWindowIcon(gameDisplay(), name); // no window found: the default icon stays

    const SettingsRead settings = loadSettings(settingsPath());
    for (const std::string& message : settings.messages)
        std::fprintf(stderr, "kestro-blast: %s\n", message.c_str());
    useSoundSettings(settings.values);

    theGame = new Game();

    glViewport(0, 0, 640, 480);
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
