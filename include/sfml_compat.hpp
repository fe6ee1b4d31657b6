// Where SFML 2 (2.5 and 2.6) and SFML 3 differ, for what the project uses:
// the only place that asks which one it is built with. The rest of the
// source writes the same thing for both through these.
//
// SFML 3 gives events as std::optional<sf::Event> holding one of several
// types (sf::Event::KeyPressed...), where SFML 2 fills an sf::Event whose
// `type` says which union member is set; it names full screen a window state
// instead of a style, takes sizes and rectangles as vectors, and marks the
// loaders [[nodiscard]].
#pragma once

#include "input.hpp"

#include <SFML/Graphics.hpp>

#include <optional>

#if SFML_VERSION_MAJOR >= 3

// What the program's rules make of an SFML event.
inline Input inputOf(const sf::Event& event)
{
    Input e;
    if (event.is<sf::Event::Closed>())
        e.kind = Input::Closed;
    else if (const auto* key = event.getIf<sf::Event::KeyPressed>())
        e = {Input::KeyPressed, key->code == sf::Keyboard::Key::Escape, {}};
    else if (event.is<sf::Event::MouseButtonPressed>())
        e.kind = Input::MouseButtonPressed;
    else if (event.is<sf::Event::MouseWheelScrolled>())
        e.kind = Input::WheelScrolled;
    else if (const auto* resized = event.getIf<sf::Event::Resized>())
        e = {Input::Resized, false, resized->size};
    return e;
}

// Takes the window's next pending event, as `e`; false when none is pending.
inline bool pollInput(sf::Window& window, Input& e)
{
    const std::optional<sf::Event> event = window.pollEvent();
    if (event)
        e = inputOf(*event);
    return event.has_value();
}

// The window state, or style, of a full-screen window, as the windows'
// constructors take it after the title.
inline constexpr sf::State fullScreen = sf::State::Fullscreen;

// A video mode of `size`, at the default depth.
inline sf::VideoMode videoMode(sf::Vector2u size)
{
    return sf::VideoMode(size);
}

inline sf::Vector2u sizeOf(const sf::VideoMode& mode)
{
    return mode.size;
}

// The native handle of a window, for the platform's own calls.
inline sf::WindowHandle nativeHandle(const sf::Window& window)
{
    return window.getNativeHandle();
}

// Loads a fragment program from its text; false when it does not compile.
inline bool loadFragmentShader(sf::Shader& shader, const char* source)
{
    return shader.loadFromMemory(source, sf::Shader::Type::Fragment);
}

// Makes, or remakes, an off-screen target of `size`; false on failure.
inline bool resizeTexture(sf::RenderTexture& texture, sf::Vector2u size)
{
    return texture.resize(size);
}

#else  // SFML 2: the same, one for one.

inline Input inputOf(const sf::Event& event)
{
    Input e;
    switch (event.type) {
    case sf::Event::Closed:
        e.kind = Input::Closed;
        break;
    case sf::Event::KeyPressed:
        e = {Input::KeyPressed, event.key.code == sf::Keyboard::Escape, {}};
        break;
    case sf::Event::MouseButtonPressed:
        e.kind = Input::MouseButtonPressed;
        break;
    // SFML 2 also reports a vertical turn as the older MouseWheelMoved, which
    // SFML 3 no longer has: that one is left among the others.
    case sf::Event::MouseWheelScrolled:
        e.kind = Input::WheelScrolled;
        break;
    case sf::Event::Resized:
        e = {Input::Resized, false, {event.size.width, event.size.height}};
        break;
    default:
        break;
    }
    return e;
}

inline bool pollInput(sf::Window& window, Input& e)
{
    sf::Event event;
    if (!window.pollEvent(event))
        return false;
    e = inputOf(event);
    return true;
}

inline constexpr auto fullScreen = sf::Style::Fullscreen;

inline sf::VideoMode videoMode(sf::Vector2u size)
{
    return sf::VideoMode(size.x, size.y);
}

inline sf::Vector2u sizeOf(const sf::VideoMode& mode)
{
    return {mode.width, mode.height};
}

inline sf::WindowHandle nativeHandle(const sf::Window& window)
{
    return window.getSystemHandle();
}

inline bool loadFragmentShader(sf::Shader& shader, const char* source)
{
    return shader.loadFromMemory(source, sf::Shader::Fragment);
}

inline bool resizeTexture(sf::RenderTexture& texture, sf::Vector2u size)
{
    return texture.create(size.x, size.y);
}

#endif
