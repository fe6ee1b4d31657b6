/*
 * Gives OpenGL tests a virtual X server with a live context, and renders fragment shaders into a
 * texture whose pixels come back as bytes. SetUp() has to run before a target is made, and
 * TearDown() after the last one is gone.
 */
#include "offscreen.hpp"

#include "../../include/sfml_compat.hpp"

#include <SFML/OpenGL.hpp>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>

void OffscreenDisplay::SetUp()
{
    server_ = std::make_unique<XServer>(640, 480);
    // Set before the context is created, because that is when SFML connects to the X server
    // DISPLAY names.
    setenv("DISPLAY", server_->display().c_str(), 1);
    context_ = std::make_unique<sf::Context>();
}

void OffscreenDisplay::TearDown()
{
#if defined(__SANITIZE_ADDRESS__)
    // Mesa unloads its driver with the last context; what the driver's own
    // data still points to would then look leaked, from code no longer
    // mapped. Check for leaks while it is loaded.
    __lsan_do_leak_check();
#endif
    // The context goes first, as it still needs its X server.
    context_.reset();
    server_.reset();
}

std::string OffscreenDisplay::renderer()
{
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

OffscreenTarget::OffscreenTarget(const char* source, int width, int height)
    : width_(width), height_(height), rect_({float(width), float(height)})
{
    resizeTexture(target_, {unsigned(width), unsigned(height)});
    rect_.setFillColor(sf::Color::Black);
    // states_ points at the member shader_; after a failed load the pointer stays null.
    if (loadFragmentShader(shader_, source))
        states_.shader = &shader_;
    shader_.setUniform("resolution", sf::Vector2f(float(width), float(height)));
}

std::vector<std::uint8_t> OffscreenTarget::draw(float time)
{
    shader_.setUniform("time", time);
    // With alpha blending this colour shows through wherever the shader's alpha is below 1.
    target_.clear(sf::Color(200, 100, 0, 255));
    target_.draw(rect_, states_);
    target_.display();
    const sf::Image image = target_.getTexture().copyToImage();
    const std::uint8_t* pixels = image.getPixelsPtr();
    // Copied out because pixels belongs to image.
    return std::vector<std::uint8_t>(pixels, pixels + std::size_t(width_) * std::size_t(height_) * 4);
}

std::vector<std::uint8_t> renderOffscreen(const char* source, int width, int height, float time)
{
    return OffscreenTarget(source, width, height).draw(time);
}

// Expects whole pixels: 8 bytes in give 6 out, without those at 3 and 7.
std::vector<std::uint8_t> rgbOf(const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}
