// The game executable: the freeglut entry point and nothing else.
#include "platform/glut_entry.h"
#include "platform/standard_descriptors.h"

int main() {
    openClosedStandardDescriptors();
    return runGlutGame();
}
