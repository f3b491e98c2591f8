// Writes the current GL framebuffer (640 x 480) as a PNG file.
#pragma once

#include <string>

bool writeFramebufferPng(const std::string& path, int width, int height);
