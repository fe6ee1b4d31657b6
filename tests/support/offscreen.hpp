// Draws a fragment program over a width x height off-screen target the way the
// program draws its window (a black rectangle of the target's size through the
// shader, "resolution" and "time" set), and reads the pixels back.
#pragma once

#include <cstdint>
#include <vector>

// Rows from the top, RGBA. When the program does not load, the rectangle is
// drawn without it.
std::vector<std::uint8_t> renderOffscreen(const char* source, int width, int height, float time);
