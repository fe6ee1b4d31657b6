// Draws a fragment program over a width x height off-screen target the way the
// program draws its window (a black rectangle of the target's size through the
// shader, "resolution" and "time" set), and reads the pixels back.
#pragma once

#include "xserver.hpp"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A private virtual X server with one GL context that lives through every
// test of the program, so that Mesa loads its driver once.
class OffscreenDisplay : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // The GL renderer's name, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    static std::string renderer();

private:
    std::unique_ptr<XServer> server_;
    std::unique_ptr<sf::Context> context_;
};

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

// The RGB channels of an RGBA image, as the model compares them.
std::vector<std::uint8_t> rgbOf(const std::vector<std::uint8_t>& rgba);
