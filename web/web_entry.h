// Start-up in the browser: the canvas's GL context and key callbacks through
// GLUT, the game's files, the Game and the page's main loop.
#pragma once

// The folder the page preloads snd/ into; read-only once the game starts, so
// score.dat goes to the user's data folder, which the page keeps in the
// browser's IndexedDB (see web/pre.js).
inline constexpr const char* kWebGameFolder = "/kestro/";

// Data files from the game folder, which becomes read-only.
void useWebGameFolders();

void runWebGame(); // returns at once; the browser then calls the loop
