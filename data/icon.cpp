// Draws the program's icon (model::icon): the real fractal at one moment of
// the animation, computed by the CPU model of the fragment program, written as
// a square PNG, or as a Windows icon file with one picture per size.

#include "model.hpp"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The picture as PNG file data, opaque: RGB, or RGBA where Windows wants it.
std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& rgb, int size, bool alpha)
{
    std::vector<std::uint8_t> pixels;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        pixels.insert(pixels.end(), rgb.begin() + std::ptrdiff_t(i), rgb.begin() + std::ptrdiff_t(i + 3));
        if (alpha)
            pixels.push_back(255);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t bytes = 0;
    png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> file(bytes);
    if (!png_image_write_to_memory(&image, file.data(), &bytes, 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "cannot encode a PNG: %s\n", image.message);
        std::exit(1);
    }
    file.resize(bytes);
    return file;
}

void put16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::size_t v)
{
    put16(out, unsigned(v & 0xffff));
    put16(out, unsigned(v >> 16));
}

// A Windows icon file holding one PNG per size: a directory of entries
// (width and height 0 mean 256), then the images.
std::vector<std::uint8_t> icoFile(const std::vector<int>& sizes, const std::vector<std::vector<std::uint8_t>>& pngs)
{
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 1);
    put16(out, unsigned(sizes.size()));
    std::size_t offset = 6 + 16 * sizes.size();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        out.push_back(std::uint8_t(sizes[i] % 256));
        out.push_back(std::uint8_t(sizes[i] % 256));
        out.push_back(0);
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, pngs[i].size());
        put32(out, offset);
        offset += pngs[i].size();
    }
    for (const auto& png : pngs)
        out.insert(out.end(), png.begin(), png.end());
    return out;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string output = argc > 3 ? argv[argc - 1] : "";
    const bool ico = endsWith(output, ".ico");
    if (argc < 4 || (argc > 4 && !ico)) {
        std::fprintf(stderr, "usage: %s TIME SIZE OUTPUT.png\n       %s TIME SIZE... OUTPUT.ico\n", argv[0], argv[0]);
        return 2;
    }
    const float time = std::strtof(argv[1], nullptr);
    std::vector<int> sizes;
    for (int i = 2; i < argc - 1; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || (ico && size > 256)) {
            std::fprintf(stderr, "%s: a size is a positive number of pixels, at most 256 in an icon file\n", argv[0]);
            return 2;
        }
        sizes.push_back(size);
    }

    std::vector<std::vector<std::uint8_t>> pngs;
    for (int size : sizes)
        pngs.push_back(encodePng(model::icon(size, time), size, ico));
    const std::vector<std::uint8_t> data = ico ? icoFile(sizes, pngs) : pngs.front();
    FILE* file = std::fopen(output.c_str(), "wb");
    if (!file || std::fwrite(data.data(), 1, data.size(), file) != data.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output.c_str());
        return 1;
    }
    return 0;
}
