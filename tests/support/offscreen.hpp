// Draws a fragment program over a width x height off-screen target the way the
// program draws its window (a black rectangle of the target's size through the
// shader, "resolution" and "time" set), and reads the pixels back.
#pragma once

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <vector>

// Loads the program once, like the program's start-up; when it does not load,
// the rectangle is drawn without it.
class OffscreenTarget {
public:
    OffscreenTarget(const char* source, int width, int height);

    // One frame at animation time `time`: rows from the top, RGBA.
    std::vector<std::uint8_t> draw(float time);

private:
    int width_, height_;
    sf::RenderTexture target_;
    sf::RectangleShape rect_;
    sf::Shader shader_;
    sf::RenderStates states_;
};

// A single frame on a target of its own.
std::vector<std::uint8_t> renderOffscreen(const char* source, int width, int height, float time);
