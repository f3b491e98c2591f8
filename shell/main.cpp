// The game executable: the freeglut entry point and nothing else.
#include "platform/glut_entry.h"

int main() {
    return runGlutGame();
}
