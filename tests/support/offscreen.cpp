#include "offscreen.hpp"

#include <SFML/Graphics.hpp>

std::vector<std::uint8_t> renderOffscreen(const char* source, int width, int height, float time)
{
    sf::RenderTexture target;
    target.create(unsigned(width), unsigned(height));
    sf::RectangleShape rect({float(width), float(height)});
    rect.setFillColor(sf::Color::Black);
    sf::Shader shader;
    sf::RenderStates states;
    if (shader.loadFromMemory(source, sf::Shader::Fragment))
        states.shader = &shader;
    shader.setUniform("resolution", sf::Vector2f(float(width), float(height)));
    shader.setUniform("time", time);
    target.clear(sf::Color(200, 100, 0, 255));
    target.draw(rect, states);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    const std::uint8_t* pixels = image.getPixelsPtr();
    return std::vector<std::uint8_t>(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
}
