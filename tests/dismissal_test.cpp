// Which events end the program: Escape pressed, or the pointer more than 15
// pixels from the reference position on either axis, and nothing else.

#include "../include/dismissal.hpp"

#include <gtest/gtest.h>

namespace {

sf::Event key(sf::Event::EventType type, sf::Keyboard::Key code)
{
    sf::Event e{};
    e.type = type;
    e.key.code = code;
    return e;
}

sf::Event of(sf::Event::EventType type)
{
    sf::Event e{};
    e.type = type;
    return e;
}

TEST(Dismissal, PointerBeyond15PixelsOnEitherAxisEnds)
{
    const sf::Event moved = of(sf::Event::MouseMoved);
    const struct {
        sf::Vector2i at;
        bool ends;
    } cases[] = {
        {{0, 0}, false},   {{15, 15}, false}, {{-15, -15}, false}, {{15, -15}, false},
        {{16, 0}, true},   {{0, 16}, true},   {{-16, 0}, true},    {{0, -16}, true},
        {{16, 16}, true},  {{1000, 3}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dismisses(moved, c.at, {0, 0}), c.ends) << "pointer at " << c.at.x << "," << c.at.y;
}

TEST(Dismissal, MeasuresFromTheReferencePosition)
{
    const sf::Event moved = of(sf::Event::MouseMoved);
    const sf::Vector2i reference(700, 400);
    EXPECT_FALSE(dismisses(moved, {700, 400}, reference));
    EXPECT_FALSE(dismisses(moved, {715, 385}, reference));
    EXPECT_TRUE(dismisses(moved, {716, 400}, reference));
    EXPECT_TRUE(dismisses(moved, {700, 384}, reference));
    EXPECT_TRUE(dismisses(moved, {0, 0}, reference));
}

TEST(Dismissal, EscapePressEndsWhereverThePointerIs)
{
    EXPECT_TRUE(dismisses(key(sf::Event::KeyPressed, sf::Keyboard::Escape), {0, 0}, {0, 0}));
}

TEST(Dismissal, AnyOtherEventOnlyTestsThePointer)
{
    const sf::Event others[] = {
        key(sf::Event::KeyReleased, sf::Keyboard::Escape),
        key(sf::Event::KeyPressed, sf::Keyboard::Space),
        key(sf::Event::KeyPressed, sf::Keyboard::Q),
        of(sf::Event::MouseButtonPressed),
        of(sf::Event::MouseButtonReleased),
        of(sf::Event::MouseWheelScrolled),
        of(sf::Event::LostFocus),
        of(sf::Event::GainedFocus),
        of(sf::Event::TextEntered),
        of(sf::Event::MouseEntered),
        of(sf::Event::Resized),
    };
    for (const sf::Event& e : others) {
        EXPECT_FALSE(dismisses(e, {15, 15}, {0, 0})) << "event type " << e.type;
        EXPECT_TRUE(dismisses(e, {16, 0}, {0, 0})) << "event type " << e.type;
    }
}

} // namespace
