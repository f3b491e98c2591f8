// The title screen overlay: title with its shadow, the prompt and the best
// scores. Drawn by drawFrame in the Title state.
#pragma once

void drawTitleScreen();
