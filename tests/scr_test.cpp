// The Windows screensaver's decisions, without a window: what its command
// line asks for, where its window and each monitor's picture go, and which
// events end it full screen.

#include "../windows/scr_command.hpp"
#include "../windows/scr_dismissal.hpp"
#include "../include/screen_layout.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Brackets keep argument boundaries and empty strings visible in a failure message: {"/p", "1234"}
// prints [/p][1234], {""} prints [], and an empty list prints nothing.
std::string shown(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& a : args)
        text += "[" + a + "]";
    return text;
}

TEST(ScrCommand, ReadsEachSwitchInEitherCaseWithItsHandleAfterAColonOrASpace)
{
    using M = ScrCommand;
    // A handle is decimal text for a 32-bit value, signed or unsigned, which is then sign-extended
    // to pointer width. "4294967295" and "-1" are the same 32 bits and both give UINTPTR_MAX;
    // "2147483648" has the bits of INT32_MIN and widens as that negative number. A switch without
    // a handle must report window 0, and an empty command line means Configure.
    const struct {
        std::vector<std::string> args;
        ScrCommand::Mode mode;
        std::uintptr_t window;
    } cases[] = {
        {{"/s"}, M::FullScreen, 0},
        {{"/S"}, M::FullScreen, 0},
        {{"/p", "1234"}, M::Preview, 1234},
        {{"/P", "1234"}, M::Preview, 1234},
        {{"/p:1234"}, M::Preview, 1234},
        {{"/p", "4294967295"}, M::Preview, UINTPTR_MAX},
        {{"/p", "-1"}, M::Preview, UINTPTR_MAX},
        {{"/p", "2147483648"}, M::Preview, std::uintptr_t(std::intptr_t(INT32_MIN))},
        {{}, M::Configure, 0},
        {{"/c"}, M::Configure, 0},
        {{"/C"}, M::Configure, 0},
        {{"/c:5678"}, M::Configure, 5678},
        {{"/c", "5678"}, M::Configure, 5678},
    };
    for (const auto& c : cases) {
        const ScrCommand got = scrCommand(c.args);
        EXPECT_EQ(got.mode, c.mode) << shown(c.args);
        EXPECT_EQ(got.window, c.window) << shown(c.args);
    }
}

TEST(ScrCommand, AnythingElseAsksForNothing)
{
    // These rows pin the edges of the grammar. 4294967296 is one above the largest unsigned 32-bit
    // value and -2147483649 one below the smallest signed one. A preview needs a non-zero handle,
    // so "/p" alone and "/p" with "0" are refused, while a bare "/c" is valid and only a malformed
    // handle spoils it.
    const std::vector<std::string> cases[] = {
        {"/a", "1234"},        {"/A:1234"},          {"/x"},
        {""},                  {"/"},                {"s"},
        {"-s"},                {"/saver"},           {"/p"},
        {"/p:"},               {"/p", "0"},          {"/p", "12ab"},
        {"/p", "4294967296"},  {"/p", "-2147483649"}, {"/p", "+5"},
        {"/p", "-"},           {"/p1234"},           {"/c:abc"},
    };
    for (const auto& args : cases)
        EXPECT_EQ(scrCommand(args).mode, ScrCommand::Nothing) << shown(args);
}

// Size comes first, then the corner with its own sign, so a window at (-240, 0) of 560 by 180
// prints 560x180+-240+0.
std::string shown(const ScreenRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.left) + "+" +
           std::to_string(r.top);
}

TEST(ScrMonitors, TheWindowCoversTheVirtualScreenAndEachMonitorHasItsPlaceInIt)
{
    // The window is the smallest rectangle around all monitors, and a monitor's place in it is its
    // desktop corner minus the window's. For the one above and shifted left, the window runs from
    // -300 to 2260 and from -1440 to 1080, which is 2560 by 2520, and the primary lands at (300,
    // 1440).
    const struct {
        const char* layout;
        std::vector<ScreenRect> monitors;  // desktop coordinates, the primary's corner at (0, 0)
        ScreenRect window;
        std::vector<ScreenRect> inWindow;
    } cases[] = {
        {"one monitor", {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}, {{0, 0, 1920, 1080}}},
        {"second on the right",
         {{0, 0, 320, 180}, {320, 0, 240, 180}},
         {0, 0, 560, 180},
         {{0, 0, 320, 180}, {320, 0, 240, 180}}},
        {"second on the left",
         {{0, 0, 320, 180}, {-240, 0, 240, 180}},
         {-240, 0, 560, 180},
         {{240, 0, 320, 180}, {0, 0, 240, 180}}},
        {"second above, shifted left, and taller",
         {{0, 0, 1920, 1080}, {-300, -1440, 2560, 1440}},
         {-300, -1440, 2560, 2520},
         {{300, 1440, 1920, 1080}, {0, 0, 2560, 1440}}},
        {"three, one below on the left",
         {{0, 0, 800, 600}, {800, 100, 1024, 768}, {-1280, 600, 1280, 1024}},
         {-1280, 0, 3104, 1624},
         {{1280, 0, 800, 600}, {2080, 100, 1024, 768}, {0, 600, 1280, 1024}}},
    };
    for (const auto& c : cases) {
        const ScreenLayout got = screenLayout(c.monitors);
        EXPECT_EQ(got.window, c.window) << c.layout << ": window " << shown(got.window);
        // Fatal, because the loop below indexes got.monitors by the expected count and would read
        // past the end of a shorter result.
        ASSERT_EQ(got.monitors.size(), c.inWindow.size()) << c.layout;
        for (std::size_t i = 0; i < c.inWindow.size(); ++i)
            EXPECT_EQ(got.monitors[i], c.inWindow[i]) << c.layout << ": monitor " << i << " " << shown(got.monitors[i]);
    }
}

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

// What SFML's events become (include/sfml_compat.hpp), named for messages.
struct Event {
    const char* what;
    Input e;
};

TEST(ScrDismissal, AnyKeyOrButtonPressedOrTheWheelEndsWhereverThePointerIs)
{
    // The pointer is passed exactly at its reference, so distance cannot be what ends the saver
    // here; the event's kind alone must do it.
    const Event ending[] = {
        {"A pressed", keyPressed(false)},
        {"Escape pressed", keyPressed(true)},
        {"left Shift pressed", keyPressed(false)},
        {"an unknown key pressed", keyPressed(false)},
        {"mouse button pressed", of(Input::MouseButtonPressed)},
        {"wheel scrolled", of(Input::WheelScrolled)},
    };
    for (const Event& e : ending)
        EXPECT_TRUE(endsSaver(e.e, {500, 300}, {500, 300})) << e.what;
}

TEST(ScrDismissal, OtherEventsOnlyTestThePointerAgainstWhereItWasAtStart)
{
    const Event others[] = {
        {"pointer moved", of(Input::Other)},          {"key released", of(Input::Other)},
        {"mouse button released", of(Input::Other)}, {"text entered", of(Input::Other)},
        {"focus lost", of(Input::Other)},             {"focus gained", of(Input::Other)},
        {"pointer entered", of(Input::Other)},        {"pointer left", of(Input::Other)},
        {"resized", of(Input::Resized)},
    };
    const sf::Vector2i reference(500, 300);
    // The tolerance is 15 pixels on each axis, inclusive, and 16 on either one ends the saver.
    // (515, 315) is about 21 pixels away in a straight line yet must not end it, so the axes are
    // judged separately.
    const struct {
        sf::Vector2i at;
        bool ends;
    } places[] = {
        {{500, 300}, false}, {{515, 315}, false}, {{485, 285}, false}, {{515, 285}, false},
        {{516, 300}, true},  {{484, 300}, true},  {{500, 316}, true},  {{500, 284}, true},
        {{0, 0}, true},
    };
    // Each event is tried at each place, so a kind that ended the saver by itself, such as lost
    // focus, would fail at the unmoved pointer.
    for (const Event& e : others)
        for (const auto& p : places)
            EXPECT_EQ(endsSaver(e.e, p.at, reference), p.ends)
                << e.what << ", pointer at " << p.at.x << "," << p.at.y;
}

} // namespace
