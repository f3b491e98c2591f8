/*
 * Sets up the game folder, a 640 by 480 GLUT window and the blending state, then hands control to
 * the web main loop. Key events reach the game through the callbacks, which use the global
 * theGame.
 */
#include "platform/web_entry.h"

#include <GL/gl.h>
#include <GL/glut.h>
#include <sys/stat.h>

#include "platform/data_path.h"
#include "platform/web_main_loop.h"
#include "platform/web_window_system.h"
#include "shell/game.h"
#include "shell/keys.h"

namespace {

WebWindowSystem webSystem;

void keyboardCallback(unsigned char key, int, int) {
    keyDown(*theGame, key);
}
void keyboardUpCallback(unsigned char key, int, int) {
    keyUp(*theGame, key);
}
void specialCallback(int key, int, int) {
    specialDown(*theGame, key, webSystem.shiftHeld());
}
void specialUpCallback(int key, int, int) {
    specialUp(*theGame, key, webSystem.shiftHeld());
}

} // namespace

void useWebGameFolders() {
    setDataFolder(kWebGameFolder);
    // Read and enter for everyone, write for no one.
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

    // The callbacks dereference theGame, so it must exist before the main loop delivers events.
    theGame = new Game();

    glViewport(0, 0, 640, 480);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_BLEND);
    // Additive blending: source colour scaled by its alpha is added to the pixel, so overlaps
    // brighten.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glClear(GL_COLOR_BUFFER_BIT);

    runWebMainLoop();
}
