// Draws the program's icon: the middle of the real fractal at one moment of
// the animation, computed by the CPU model of the fragment program and written
// as a square PNG. Each icon pixel averages a 4x4 grid of model pixels, so
// the finest rings blend instead of breaking into noise at small sizes.

#include "model.hpp"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 4;

std::vector<std::uint8_t> drawIcon(int size, float time)
{
    const int big = size * kSamples;
    const std::vector<std::uint8_t> fine = model::render(big, big, time);
    std::vector<std::uint8_t> icon(std::size_t(size) * std::size_t(size) * 3);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const std::size_t y = std::size_t(row * kSamples + sy);
                        const std::size_t x = std::size_t(col * kSamples + sx);
                        sum += fine[(y * std::size_t(big) + x) * 3 + std::size_t(channel)];
                    }
                }
                const int n = kSamples * kSamples;
                icon[(std::size_t(row) * std::size_t(size) + std::size_t(col)) * 3 + std::size_t(channel)] =
                    std::uint8_t((sum + n / 2) / n);
            }
        }
    }
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TIME SIZE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const float time = std::strtof(argv[1], nullptr);
    const int size = std::atoi(argv[2]);
    if (size <= 0) {
        std::fprintf(stderr, "%s: size must be a positive number of pixels\n", argv[0]);
        return 2;
    }

    std::vector<std::uint8_t> rgb = drawIcon(size, time);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, argv[3], 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[3], image.message);
        return 1;
    }
    return 0;
}
