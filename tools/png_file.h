// PNG files for the tools: screenshots of the headless runner, desktop icons.
#pragma once

#include <string>

// Writes 8-bit RGB pixels, rows top-down, 3 bytes per pixel, as a PNG file.
bool writeRgbPng(const std::string& path, int width, int height, const unsigned char* rgb);
