// The game's window under freeglut beyond the drawing: its start size and
// mode from settings.ini with the command line over it, the window's size
// handed to the display transform, fullscreen on F11 and Alt+Enter, and the
// window's settings written when the player changes them.
#pragma once

#include <string>

struct LaunchOptions;
struct Settings;

struct WindowStart {
    int width = 640; // pixels
    int height = 480;
    bool fullscreen = false;
};

// The settings as read from `path`, with the options over them.
WindowStart windowStart(const Settings& settings, const LaunchOptions& options);
// The window's first size in pixels: the screen's when it starts fullscreen.
void startPixels(const WindowStart& start, int& width, int& height);
// After glutCreateWindow: fullscreen if asked, the window's identity, how
// the picture is drawn, the reshape callback, and from then on the window's
// settings written through the settings store when the player changes them.
void setUpGameWindow(const char* title, const WindowStart& start, const Settings& settings);

// Fullscreen on and off as F11 does, the settings written; whether it is on.
void toggleGameFullscreen();
bool gameWindowFullscreen();

// Key events the window itself handles. True when the event toggled (or
// belongs to) fullscreen and must not reach the game.
bool windowKeyDown(unsigned char character);
bool windowKeyUp(unsigned char character);
bool windowSpecialDown(int key);
bool windowSpecialUp(int key);
