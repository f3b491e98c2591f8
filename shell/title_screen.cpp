#include "shell/title_screen.h"

void drawTitleScreen() {}
