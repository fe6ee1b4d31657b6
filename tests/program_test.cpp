// The real executable on virtual X servers, driven by real input: the window
// it opens, the picture it shows and how fast it moves, and every way it ends.

#include "support/session.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

namespace {

struct Size {
    int width, height;
};

std::ostream& operator<<(std::ostream& out, const Size& s)
{
    return out << s.width << "x" << s.height;
}

std::string sizeName(const ::testing::TestParamInfo<Size>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

class OnScreen : public ::testing::TestWithParam<Size> {};

TEST_P(OnScreen, CoversTheScreenBorderlessWithTheTitleOmbrixSet)
{
    Session s(GetParam().width, GetParam().height);
    ASSERT_TRUE(s.window.id) << "no window titled Ombrix Set";
    EXPECT_EQ(s.window.x, 0);
    EXPECT_EQ(s.window.y, 0);
    EXPECT_EQ(s.window.width, GetParam().width);
    EXPECT_EQ(s.window.height, GetParam().height);
    EXPECT_EQ(s.window.border, 0);
    EXPECT_FALSE(s.window.decorated);
    screen::requestClose(s.dpy(), s.window.id);
    EXPECT_TRUE(s.endsWithStatusZero());
}

TEST_P(OnScreen, ShowsTheModelsPictureAndReportsNothingOfItsOwn)
{
    Session s(GetParam().width, GetParam().height);
    ASSERT_TRUE(s.ready());
    sleepFor(1.0);
    const auto shot = s.capture();
    EXPECT_FALSE(screen::uniform(shot, 200, 100, 0)) << "orange: the rectangle does not cover the window";
    EXPECT_FALSE(screen::uniform(shot, 0, 0, 0)) << "black: the fragment program did not run";
    liveStep(s);

    screen::requestClose(s.dpy(), s.window.id);
    EXPECT_TRUE(s.endsWithStatusZero());
    for (const std::string& line : linesOf(s.program->errors()))
        EXPECT_EQ(line, "Setting vertical sync not supported");
}

INSTANTIATE_TEST_SUITE_P(LandscapeAndPortrait, OnScreen, ::testing::Values(Size{320, 180}, Size{180, 320}), sizeName);

// The picture advances about 60 steps per real second at any frame rate.
class Animation : public ::testing::TestWithParam<Size> {};

TEST_P(Animation, AdvancesAtRealTimeSpeedWhateverTheFrameRate)
{
    Session s(GetParam().width, GetParam().height);
    ASSERT_TRUE(s.ready());
    expectSixtyStepsASecond(s);
    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero());
}

// A screen with nine times the pixels draws several times fewer frames a
// second; the animation keeps the same speed.
INSTANTIATE_TEST_SUITE_P(SmallAndLarge, Animation, ::testing::Values(Size{320, 180}, Size{960, 540}), sizeName);

TEST(Closing, ACloseRequestEndsTheProgramWithStatusZero)
{
    Session s(320, 180);
    ASSERT_TRUE(s.ready());
    sleepFor(0.5);
    screen::requestClose(s.dpy(), s.window.id);
    EXPECT_TRUE(s.endsWithStatusZero());
}

TEST(Closing, ACloseRequestRightAfterStartUpEndsTheProgramWithStatusZero)
{
    Session s(320, 180);
    ASSERT_TRUE(s.window.id);
    screen::requestClose(s.dpy(), s.window.id);
    EXPECT_TRUE(s.endsWithStatusZero());
}

TEST(WithoutShaders, TheScreenIsBlackTheLogQuietAndCloseStillWorks)
{
    Session s(320, 180, withoutFragmentShaders);
    ASSERT_TRUE(s.ready());
    sleepFor(3.0);
    EXPECT_TRUE(screen::uniform(s.capture(), 0, 0, 0)) << "the screen is not uniformly black";
    EXPECT_TRUE(s.program->running());
    EXPECT_LE(linesOf(s.program->errors()).size(), 4u) << s.program->errors();
    screen::requestClose(s.dpy(), s.window.id);
    EXPECT_TRUE(s.endsWithStatusZero());
}

TEST(Pointer, IsPutAtTheCornerAtStartUpAndQueuedEventsDoNotEndTheProgram)
{
    XServer server(320, 180);
    screen::movePointer(server.connection(), 200, 100);
    Program program({OMBRIX_EXE}, server.display());
    ASSERT_TRUE(screen::findWindow(server.connection(), "Ombrix Set", 30).id);
    EXPECT_TRUE(screen::waitPointerAt(server.connection(), 0, 0, 10));
    // The move to the corner queues events that carry the old position.
    sleepFor(1.0);
    EXPECT_TRUE(program.running());
}

TEST(Pointer, WhereTheMoveToTheCornerIsRefusedTheActualPlaceIsTheReferenceSoOnlyEscapeEndsIt)
{
    XServer server(320, 180);
    Display* dpy = server.connection();
    // Another client holds the pointer confined to a small window at
    // (100, 100), so the server puts the program's move to the corner at the
    // nearest point inside that window instead.
    const std::unique_ptr<Display, int (*)(Display*)> other(XOpenDisplay(server.display().c_str()), XCloseDisplay);
    ASSERT_TRUE(other);
    const unsigned long box = screen::createWindow(other.get());
    ASSERT_TRUE(screen::confinePointer(other.get(), box));

    Program program({OMBRIX_EXE}, server.display());
    ASSERT_TRUE(screen::findWindow(dpy, "Ombrix Set", 30).id);
    // Once it draws, the program has tried the move and taken its reference.
    const double until = now() + 30;
    while (program.running() && screen::uniform(screen::capture(dpy), 0, 0, 0) && now() < until)
        sleepFor(0.1);
    ASSERT_TRUE(program.running()) << "ended without Escape, with the pointer where the server put it";
    ASSERT_FALSE(screen::uniform(screen::capture(dpy), 0, 0, 0)) << "the program drew nothing";
    int x, y;
    screen::pointer(dpy, x, y);
    ASSERT_TRUE(x >= 100 && x < 110 && y >= 100 && y < 110) << "the move was not refused: the pointer is at " << x
                                                             << ", " << y;

    screen::tap(dpy, "a");
    screen::tap(dpy, "space");
    sleepFor(1.0);
    ASSERT_TRUE(program.running()) << "ended by a key other than Escape, with the pointer where the server put it";
    const auto before = screen::capture(dpy);
    sleepFor(1.0);
    EXPECT_NE(before, screen::capture(dpy)) << "the picture stopped moving";

    screen::tap(dpy, "Escape");
    EXPECT_TRUE(endsWithStatusZero(program));
}

// On two monitors the program covers the primary one and puts the pointer at
// its corner, from wherever it rested, and only input ends it.
struct TwoMonitorStart {
    TwoMonitors monitors;
    bool restingOnSecond;  // else on the primary, at its middle
};

std::ostream& operator<<(std::ostream& out, const TwoMonitorStart& start)
{
    return out << (start.monitors.side == TwoMonitors::SecondLeft ? "SecondLeft" : "SecondRight")
               << (start.restingOnSecond ? "_PointerOnSecond" : "_PointerOnPrimary");
}

class OnTwoMonitors : public ::testing::TestWithParam<TwoMonitorStart> {};

TEST_P(OnTwoMonitors, CoversThePrimaryWithTheModelsPictureAndOnlyEscapeEndsIt)
{
    const TwoMonitors& monitors = GetParam().monitors;
    const screen::Area primary = monitors.primary();
    const screen::Area rest = GetParam().restingOnSecond ? monitors.second() : primary;
    Session s(monitors, {}, {});
    screen::movePointer(s.dpy(), rest.x + rest.width / 2, rest.y + rest.height / 2);
    s.start({OMBRIX_EXE});
    ASSERT_TRUE(s.ready(primary.x, primary.y)) << "no window, or the pointer is not at the primary's corner";
    EXPECT_EQ(s.window.x, primary.x);
    EXPECT_EQ(s.window.y, primary.y);
    EXPECT_EQ(s.window.width, primary.width);
    EXPECT_EQ(s.window.height, primary.height);
    s.area = primary;
    ASSERT_TRUE(drawn(s)) << "nothing drawn on the primary monitor";
    liveStep(s);
    sleepFor(std::max(0.0, s.readyAt + 5 - now()));
    EXPECT_TRUE(s.program->running()) << "ended without input";
    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero());
}

INSTANTIATE_TEST_SUITE_P(Layouts, OnTwoMonitors,
                         ::testing::Values(TwoMonitorStart{{TwoMonitors::SecondRight}, true},
                                           TwoMonitorStart{{TwoMonitors::SecondLeft}, true},
                                           TwoMonitorStart{{TwoMonitors::SecondLeft}, false}),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });

bool stopped(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    stat >> field >> field >> field;  // pid, (name), state
    return field == "T";
}

TEST(Pointer, IsReadWhereItIsNowNotWhereAnEventSaysItWas)
{
    Session s(320, 180);
    ASSERT_TRUE(s.ready());
    // While the program is stopped the pointer goes out to (40, 40) and back:
    // it then reads motion events that carry (40, 40) with the pointer at the
    // corner again.
    ASSERT_EQ(kill(s.program->pid(), SIGSTOP), 0);
    const double deadline = now() + 5;
    while (!stopped(s.program->pid()) && now() < deadline)
        sleepFor(0.01);
    ASSERT_TRUE(stopped(s.program->pid()));
    screen::movePointer(s.dpy(), 40, 40);
    screen::movePointer(s.dpy(), 0, 0);
    ASSERT_EQ(kill(s.program->pid(), SIGCONT), 0);
    sleepFor(1.0);
    EXPECT_TRUE(s.program->running());

    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero());
}

TEST(Dismissal, OtherKeysAnEscapeReleaseFocusChangesAClickAndTheEdgeOfTheBoxLeaveItRunning)
{
    Session s(320, 180);
    ASSERT_TRUE(s.ready());
    sleepFor(0.5);
    screen::tap(s.dpy(), "a");
    screen::tap(s.dpy(), "space");
    // The server drops the release of a key that is not down, so Escape goes
    // down in another window and comes up in the program's.
    const unsigned long other = screen::createWindow(s.dpy());
    screen::focus(s.dpy(), other);
    screen::key(s.dpy(), "Escape", true);
    screen::focus(s.dpy(), s.window.id);
    screen::key(s.dpy(), "Escape", false);
    screen::destroyWindow(s.dpy(), other);
    screen::click(s.dpy(), 1);
    screen::click(s.dpy(), 4);  // wheel
    screen::movePointer(s.dpy(), 15, 15);
    screen::tap(s.dpy(), "b");
    sleepFor(1.0);
    EXPECT_TRUE(s.program->running());

    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero());
}

struct Ending {
    const char* name;
    void (*act)(Display*);
};

std::ostream& operator<<(std::ostream& out, const Ending& e)
{
    return out << e.name;
}

// The exit rules hold whether or not the driver runs fragment programs.
struct Driver {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
};

std::ostream& operator<<(std::ostream& out, const Driver& d)
{
    return out << d.name;
}

class EndsTheProgram : public ::testing::TestWithParam<std::tuple<Ending, Driver>> {};

TEST_P(EndsTheProgram, WithStatusZero)
{
    const auto& [ending, driver] = GetParam();
    Session s(320, 180, driver.env);
    ASSERT_TRUE(s.ready());
    sleepFor(0.5);
    ending.act(s.dpy());
    EXPECT_TRUE(s.endsWithStatusZero(5));
}

INSTANTIATE_TEST_SUITE_P(
    Dismissal, EndsTheProgram,
    ::testing::Combine(
        ::testing::Values(Ending{"EscapePressed", [](Display* d) { screen::key(d, "Escape", true); }},
                          Ending{"Pointer16Right", [](Display* d) { screen::movePointer(d, 16, 0); }},
                          Ending{"Pointer16Down", [](Display* d) { screen::movePointer(d, 0, 16); }}),
        ::testing::Values(Driver{"WithShaders", {}}, Driver{"WithoutShaders", withoutFragmentShaders})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

} // namespace
