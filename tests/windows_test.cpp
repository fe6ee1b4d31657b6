// The Windows executable under Wine on virtual X servers, held to the same
// rules as the Linux one: its window, the model's picture at the step real
// time has reached, the animation's speed, and how it ends.

#include "support/session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ending under Wine takes longer: with no window manager, Wine waits about two
// seconds for its window to be withdrawn.
constexpr double kEndSeconds = 15;

Session underWine(int width, int height, const std::vector<std::pair<std::string, std::string>>& env = {})
{
    return Session(width, height, env, Session::Bare, {OMBRIX_WINE_RUN, OMBRIX_WINDOWS_EXE});
}

TEST(UnderWine, CoversTheScreenWithAWindowTitledOmbrixSet)
{
    Session s = underWine(320, 180);
    ASSERT_TRUE(s.ready()) << "no window titled Ombrix Set, or the pointer is not at the corner";
    // Wine maps the window before it takes the whole screen.
    sleepFor(1.0);
    const screen::WindowInfo w = screen::findWindow(s.dpy(), "Ombrix Set", 5);
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 0);
    EXPECT_EQ(w.width, 320);
    EXPECT_EQ(w.height, 180);
    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
}

// Standard error holds what the program and Wine print (Wine's debugging
// channels are off): with a driver that runs the fragment program, nothing.
TEST(UnderWine, ShowsTheModelsPictureAtSixtyStepsASecondAndReportsNothing)
{
    Session s = underWine(320, 180);
    ASSERT_TRUE(s.ready());
    expectSixtyStepsASecond(s);
    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
    EXPECT_EQ(s.program->errors(), "");
}

TEST(UnderWine, WithoutFragmentShadersTheScreenIsBlackTheLogShortAndEscapeEnds)
{
    Session s = underWine(320, 180, withoutFragmentShaders);
    ASSERT_TRUE(s.ready());
    sleepFor(3.0);
    EXPECT_TRUE(screen::uniform(s.capture(), 0, 0, 0)) << "the screen is not uniformly black";
    EXPECT_TRUE(s.program->running());
    EXPECT_LE(linesOf(s.program->errors()).size(), 4u) << s.program->errors();
    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
}

struct Ending {
    const char* name;
    void (*act)(const Session&);
};

std::ostream& operator<<(std::ostream& out, const Ending& e)
{
    return out << e.name;
}

class EndsUnderWine : public ::testing::TestWithParam<Ending> {};

TEST_P(EndsUnderWine, WithStatusZero)
{
    Session s = underWine(320, 180);
    ASSERT_TRUE(s.ready());
    sleepFor(0.5);
    GetParam().act(s);
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
}

INSTANTIATE_TEST_SUITE_P(
    Dismissal, EndsUnderWine,
    ::testing::Values(Ending{"EscapePressed", [](const Session& s) { screen::tap(s.dpy(), "Escape"); }},
                      Ending{"Pointer16Right", [](const Session& s) { screen::movePointer(s.dpy(), 16, 0); }},
                      Ending{"AltF4",
                             [](const Session& s) {
                                 screen::key(s.dpy(), "Alt_L", true);
                                 screen::tap(s.dpy(), "F4");
                                 screen::key(s.dpy(), "Alt_L", false);
                             }},
                      Ending{"CloseRequest",
                             [](const Session& s) { screen::requestClose(s.dpy(), s.window.id); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
