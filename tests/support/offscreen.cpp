#include "offscreen.hpp"

OffscreenTarget::OffscreenTarget(const char* source, int width, int height)
    : width_(width), height_(height), rect_({float(width), float(height)})
{
    target_.create(unsigned(width), unsigned(height));
    rect_.setFillColor(sf::Color::Black);
    if (shader_.loadFromMemory(source, sf::Shader::Fragment))
        states_.shader = &shader_;
    shader_.setUniform("resolution", sf::Vector2f(float(width), float(height)));
}

std::vector<std::uint8_t> OffscreenTarget::draw(float time)
{
    shader_.setUniform("time", time);
    target_.clear(sf::Color(200, 100, 0, 255));
    target_.draw(rect_, states_);
    target_.display();
    const sf::Image image = target_.getTexture().copyToImage();
    const std::uint8_t* pixels = image.getPixelsPtr();
    return std::vector<std::uint8_t>(pixels, pixels + std::size_t(width_) * std::size_t(height_) * 4);
}

std::vector<std::uint8_t> renderOffscreen(const char* source, int width, int height, float time)
{
    return OffscreenTarget(source, width, height).draw(time);
}
