// Which events end the program: Escape pressed, or the pointer more than 15
// pixels from the reference position on either axis, and nothing else.

#include "../include/dismissal.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sets the kind alone; the other members keep what `Input e;` gives them, so a test that depends
// on one must set it, as keyPressed() does.
Input of(Input::Kind kind)
{
    Input e;
    e.kind = kind;
    return e;
}

Input keyPressed(bool escape)
{
    Input e = of(Input::KeyPressed);
    e.escape = escape;
    return e;
}

TEST(Dismissal, PointerBeyond15PixelsOnEitherAxisEnds)
{
    // The event carries no position that matters here: dismisses() is given the pointer's place
    // and the reference as arguments of their own.
    const Input moved = of(Input::Other);  // a pointer movement
    // The limit is inclusive and applies to each axis by itself: {15, 15} is about 21 pixels away
    // in a straight line and still does not end the program, while {16, 0} does.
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
    const Input moved = of(Input::Other);  // a pointer movement
    const sf::Vector2i reference(700, 400);
    EXPECT_FALSE(dismisses(moved, {700, 400}, reference));
    // 15 right and 15 up of the reference, the corner of the box; the next two go one pixel
    // further on a single axis.
    EXPECT_FALSE(dismisses(moved, {715, 385}, reference));
    EXPECT_TRUE(dismisses(moved, {716, 400}, reference));
    EXPECT_TRUE(dismisses(moved, {700, 384}, reference));
    EXPECT_TRUE(dismisses(moved, {0, 0}, reference));
}

TEST(Dismissal, EscapePressEndsWhereverThePointerIs)
{
    // The pointer is exactly on the reference, so the key alone must be what ends it.
    EXPECT_TRUE(dismisses(keyPressed(true), {0, 0}, {0, 0}));
}

TEST(Dismissal, AnyOtherEventOnlyTestsThePointer)
{
    // What SFML's events become (include/sfml_compat.hpp): releases, focus
    // changes, text and the pointer entering are all "other".
    const struct {
        const char* what;
        Input e;
    } others[] = {
        {"Escape released", of(Input::Other)},
        {"Space pressed", keyPressed(false)},
        {"Q pressed", keyPressed(false)},
        {"mouse button pressed", of(Input::MouseButtonPressed)},
        {"mouse button released", of(Input::Other)},
        {"wheel scrolled", of(Input::WheelScrolled)},
        {"focus lost", of(Input::Other)},
        {"focus gained", of(Input::Other)},
        {"text entered", of(Input::Other)},
        {"pointer entered", of(Input::Other)},
        {"resized", of(Input::Resized)},
    };
    for (const auto& o : others) {
        // Both halves are needed: within the box the event must not end the program by itself, and
        // beyond it the event must not keep the pointer from ending it.
        EXPECT_FALSE(dismisses(o.e, {15, 15}, {0, 0})) << o.what;
        EXPECT_TRUE(dismisses(o.e, {16, 0}, {0, 0})) << o.what;
    }
}

// The live positions read at a run of events, from the first, and the index
// of the one that ends the program (-1: none does).
struct Events {
    const char* what;
    Reference start;
    std::vector<sf::Vector2i> positions;
    int endsAt;
};

int endingIndex(const Events& run)
{
    const Input moved = of(Input::Other);  // a pointer movement
    Reference currPos = run.start;
    for (std::size_t i = 0; i < run.positions.size(); ++i) {
        // The reference is updated before the test, so a position that has just become the
        // reference is at distance zero and cannot end the run. Swapped, the first report at {481,
        // 270} would be measured from {0, 0} and end it at once.
        currPos = learnt(currPos, run.positions[i]);
        if (dismisses(moved, run.positions[i], currPos.at))
            return int(i);
    }
    return -1;
}

TEST(Dismissal, WhereTheMoveWasOnlyPretendedTheFirstPlaceReportedElsewhereIsTheReference)
{
    // With false, the reference is still open: reports equal to it change nothing, and the first
    // that differs replaces it and settles it. With true it stays put. In small steps from the
    // corner, {8, 0} becomes the reference, {16, 0} is 8 away and {24, 0} is 16 away, so index 4
    // ends the run.
    const Reference pretended{{0, 0}, false};
    const Reference put{{0, 0}, true};
    const Events runs[] = {
        {"resting mid-screen, then a jiggle, then 40 px", pretended,
         {{0, 0}, {0, 0}, {481, 270}, {484, 272}, {478, 268}, {496, 270}, {497, 270}}, 6},
        {"the compositor's report long after start", pretended,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {900, 500}, {900, 485}, {900, 516}}, 8},
        {"resting within the box around the corner", pretended, {{0, 0}, {5, 5}, {20, 20}, {21, 5}}, 3},
        {"resting on the corner: the first move is the reference", pretended,
         {{0, 0}, {0, 0}, {40, 0}, {55, 0}, {56, 0}}, 4},
        {"resting on the corner, moved in a mouse's small steps", pretended,
         {{0, 0}, {0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}}, 4},
        {"the move to the corner done: the corner is the reference", put, {{0, 0}, {15, 15}, {16, 0}}, 2},
        {"the move done, then the pointer found elsewhere", put, {{0, 0}, {481, 270}}, 1},
        {"the move refused", Reference{{105, 105}, true}, {{105, 105}, {120, 90}, {121, 105}}, 2},
    };
    for (const Events& run : runs)
        EXPECT_EQ(endingIndex(run), run.endsAt) << run.what;
}

} // namespace
