// The Windows screensaver's decisions, without a window: what its command
// line asks for, where its window and each monitor's picture go, and which
// events end it full screen.

#include "../windows/scr_command.hpp"
#include "../windows/scr_dismissal.hpp"
#include "../windows/scr_monitors.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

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

std::string shown(const sf::IntRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.left) + "+" +
           std::to_string(r.top);
}

TEST(ScrMonitors, TheWindowCoversTheVirtualScreenAndEachMonitorHasItsPlaceInIt)
{
    const struct {
        const char* layout;
        std::vector<sf::IntRect> monitors;  // desktop coordinates, the primary's corner at (0, 0)
        sf::IntRect window;
        std::vector<sf::IntRect> inWindow;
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
        ASSERT_EQ(got.monitors.size(), c.inWindow.size()) << c.layout;
        for (std::size_t i = 0; i < c.inWindow.size(); ++i)
            EXPECT_EQ(got.monitors[i], c.inWindow[i]) << c.layout << ": monitor " << i << " " << shown(got.monitors[i]);
    }
}

sf::Event of(sf::Event::EventType type)
{
    sf::Event e{};
    e.type = type;
    return e;
}

sf::Event keyPressed(sf::Keyboard::Key code)
{
    sf::Event e = of(sf::Event::KeyPressed);
    e.key.code = code;
    return e;
}

TEST(ScrDismissal, AnyKeyOrButtonPressedOrTheWheelEndsWhereverThePointerIs)
{
    const sf::Event ending[] = {
        keyPressed(sf::Keyboard::A),      keyPressed(sf::Keyboard::Escape), keyPressed(sf::Keyboard::LShift),
        keyPressed(sf::Keyboard::Unknown), of(sf::Event::MouseButtonPressed), of(sf::Event::MouseWheelScrolled),
    };
    for (const sf::Event& e : ending)
        EXPECT_TRUE(endsSaver(e, {500, 300}, {500, 300})) << "event type " << e.type << ", key " << e.key.code;
}

TEST(ScrDismissal, OtherEventsOnlyTestThePointerAgainstWhereItWasAtStart)
{
    const sf::Event others[] = {
        of(sf::Event::MouseMoved),        of(sf::Event::KeyReleased), of(sf::Event::MouseButtonReleased),
        of(sf::Event::TextEntered),       of(sf::Event::LostFocus),   of(sf::Event::GainedFocus),
        of(sf::Event::MouseEntered),      of(sf::Event::MouseLeft),   of(sf::Event::Resized),
    };
    const sf::Vector2i reference(500, 300);
    const struct {
        sf::Vector2i at;
        bool ends;
    } places[] = {
        {{500, 300}, false}, {{515, 315}, false}, {{485, 285}, false}, {{515, 285}, false},
        {{516, 300}, true},  {{484, 300}, true},  {{500, 316}, true},  {{500, 284}, true},
        {{0, 0}, true},
    };
    for (const sf::Event& e : others)
        for (const auto& p : places)
            EXPECT_EQ(endsSaver(e, p.at, reference), p.ends)
                << "event type " << e.type << ", pointer at " << p.at.x << "," << p.at.y;
}

} // namespace
