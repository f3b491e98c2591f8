// Start-up under freeglut: the window, the callbacks, the icon, the Game and
// the main loop. Returns only if the main loop does.
#pragma once

struct LaunchOptions;

int runGlutGame(const LaunchOptions& options);
