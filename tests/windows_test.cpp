// The Windows executables under Wine on virtual X servers. The program, held
// to the same rules as the Linux one: its window, the model's picture at the
// step real time has reached, the animation's speed, and how it ends. The
// screensaver: full screen, its preview in another program's window, and its
// settings.

#include "support/session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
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
                      // Under Wine the reference is learnt: the first place
                      // the pointer is seen at away from the corner.
                      Ending{"Pointer16RightOfWhereItWasFirstSeen",
                             [](const Session& s) {
                                 screen::movePointer(s.dpy(), 4, 0);
                                 sleepFor(1);
                                 screen::movePointer(s.dpy(), 20, 0);
                             }},
                      Ending{"AltF4",
                             [](const Session& s) {
                                 screen::key(s.dpy(), "Alt_L", true);
                                 screen::tap(s.dpy(), "F4");
                                 screen::key(s.dpy(), "Alt_L", false);
                             }},
                      Ending{"CloseRequest",
                             [](const Session& s) { screen::requestClose(s.dpy(), s.window.id); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The screensaver full screen: started with the pointer away from the
// corner, where it stays, as the reference of the pointer's moves.
constexpr int kPointerX = 100, kPointerY = 60;

std::vector<std::string> saverCommand(const std::vector<std::string>& args)
{
    std::vector<std::string> command{OMBRIX_WINE_RUN, OMBRIX_WINDOWS_SCR};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

Session saverUnderWine(const std::vector<std::string>& args, int width, int height,
                       std::vector<std::pair<std::string, std::string>> env = {})
{
    env.emplace_back("OMBRIX_POINTER_AT", std::to_string(kPointerX) + " " + std::to_string(kPointerY));
    return Session(width, height, env, Session::Bare, saverCommand(args));
}

TEST(ScreensaverUnderWine, CoversTheScreenWithTheModelsPictureAndLeavesThePointerWhereItWas)
{
    Session s = saverUnderWine({"/S"}, 320, 180);
    ASSERT_TRUE(s.ready(kPointerX, kPointerY)) << "no window titled Ombrix Set, or the pointer moved";
    sleepFor(1.0);
    const screen::WindowInfo w = screen::findWindow(s.dpy(), "Ombrix Set", 5);
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 0);
    EXPECT_EQ(w.width, 320);
    EXPECT_EQ(w.height, 180);
    liveStep(s);
    int x, y;
    screen::pointer(s.dpy(), x, y);
    EXPECT_EQ(x, kPointerX);
    EXPECT_EQ(y, kPointerY);

    // 15 pixels on each axis from where the pointer was is still in reach.
    screen::movePointer(s.dpy(), kPointerX + 15, kPointerY - 15);
    sleepFor(1.0);
    EXPECT_TRUE(s.program->running());
    screen::tap(s.dpy(), "a");
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
    EXPECT_EQ(s.program->errors(), "");
}

// Wine counts the frames presented on its "fps" channel and reports, every
// 1.5 s or so, how many a second it counted since the last report. A frame is
// drawn only once the animation has advanced, that is at most once every
// 16666 microseconds: at most 60 frames a second, and two more in a report's
// span (which ends just after 1.5 s, to the millisecond) for a step at each
// of its ends, so at most 61.4 a second. Drawing regardless would present
// hundreds a second on this screen.
// Lets the saver, started with Wine's "fps" channel on, run six seconds,
// ends it with a key, and checks the rates Wine reported.
void expectAtMostSixtyFramesASecond(Session& s)
{
    sleepFor(6.0);
    screen::tap(s.dpy(), "a");
    ASSERT_TRUE(s.endsWithStatusZero(kEndSeconds));
    std::vector<double> rates;
    for (const std::string& line : linesOf(s.program->errors())) {
        const std::size_t at = line.find("@ approx ");
        if (at != std::string::npos)
            rates.push_back(std::stod(line.substr(at + 9)));
    }
    std::string shown;
    for (const double rate : rates)
        shown += " " + std::to_string(rate);
    ::testing::Test::RecordProperty("framesPerSecond", shown);
    ASSERT_GE(rates.size(), 2u) << "reports:" << shown;
    EXPECT_LE(*std::max_element(rates.begin(), rates.end()), 61.4) << "reports:" << shown;
    EXPECT_GE(*std::max_element(rates.begin(), rates.end()), 10.0) << "too few frames to tell; reports:" << shown;
}

TEST(ScreensaverUnderWine, PresentsAtMostSixtyFramesASecond)
{
    Session s = saverUnderWine({"/s"}, 128, 72, {{"WINEDEBUG", "+fps"}});
    ASSERT_TRUE(s.ready(kPointerX, kPointerY));
    expectAtMostSixtyFramesASecond(s);
}

class ScreensaverEndsUnderWine : public ::testing::TestWithParam<Ending> {};

TEST_P(ScreensaverEndsUnderWine, WithStatusZero)
{
    Session s = saverUnderWine({"/s"}, 320, 180);
    ASSERT_TRUE(s.ready(kPointerX, kPointerY));
    sleepFor(0.5);
    GetParam().act(s);
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
}

INSTANTIATE_TEST_SUITE_P(
    Dismissal, ScreensaverEndsUnderWine,
    ::testing::Values(Ending{"LetterKey", [](const Session& s) { screen::tap(s.dpy(), "q"); }},
                      Ending{"MouseButton", [](const Session& s) { screen::click(s.dpy(), 1); }},
                      Ending{"Pointer16Down",
                             [](const Session& s) { screen::movePointer(s.dpy(), kPointerX, kPointerY + 16); }},
                      Ending{"CloseRequest",
                             [](const Session& s) { screen::requestClose(s.dpy(), s.window.id); }}),
    [](const auto& info) { return std::string(info.param.name); });

// On two monitors, the X screen's pointer resting at the middle of one of
// them when the program starts.
struct TwoMonitorStart {
    TwoMonitors monitors;
    bool restingOnSecond;  // else on the primary
};

std::ostream& operator<<(std::ostream& out, const TwoMonitorStart& start)
{
    return out << (start.monitors.side == TwoMonitors::SecondLeft ? "SecondLeft" : "SecondRight")
               << (start.restingOnSecond ? "_PointerOnSecond" : "_PointerOnPrimary");
}

std::string startName(const ::testing::TestParamInfo<TwoMonitorStart>& info)
{
    std::ostringstream name;
    name << info.param;
    return name.str();
}

screen::Area restingArea(const TwoMonitorStart& start)
{
    return start.restingOnSecond ? start.monitors.second() : start.monitors.primary();
}

Session onTwoMonitors(const TwoMonitorStart& start, const std::vector<std::string>& command,
                      std::vector<std::pair<std::string, std::string>> env = {})
{
    const screen::Area rest = restingArea(start);
    env.emplace_back("OMBRIX_POINTER_AT",
                     std::to_string(rest.x + rest.width / 2) + " " + std::to_string(rest.y + rest.height / 2));
    return Session(start.monitors, env, command);
}

const TwoMonitorStart kEveryStart[] = {
    {{TwoMonitors::SecondRight}, false},
    {{TwoMonitors::SecondRight}, true},
    {{TwoMonitors::SecondLeft}, false},
    {{TwoMonitors::SecondLeft}, true},
};

// Each monitor shows its own whole picture, sized to it, at the step real
// time has reached; and with no input it keeps running. With the landed
// full-screen window the second monitor kept the desktop, and the saver
// usually ended by itself a few seconds after it started, the pointer moved
// onto the primary monitor taken for a movement: so each start waits six
// seconds before the key that ends it.
class ScreensaverOnTwoMonitors : public ::testing::TestWithParam<TwoMonitorStart> {};

TEST_P(ScreensaverOnTwoMonitors, CoversEachMonitorWithItsOwnPictureAndRunsUntilAKey)
{
    const TwoMonitors& monitors = GetParam().monitors;
    Session s = onTwoMonitors(GetParam(), saverCommand({"/s"}));
    const screen::Area rest = restingArea(GetParam());
    const int restX = rest.x + rest.width / 2, restY = rest.y + rest.height / 2;
    ASSERT_TRUE(s.ready(restX, restY)) << "no window titled Ombrix Set, or the pointer moved";
    for (const screen::Area& monitor : {monitors.primary(), monitors.second()}) {
        s.area = monitor;
        ASSERT_TRUE(drawn(s)) << "nothing drawn on the monitor at " << monitor.x << "," << monitor.y;
        liveStep(s);
    }
    sleepFor(std::max(0.0, s.readyAt + 6 - now()));
    ASSERT_TRUE(s.program->running()) << "ended by itself";
    int x, y;
    screen::pointer(s.dpy(), x, y);
    EXPECT_EQ(x, restX);
    EXPECT_EQ(y, restY);
    screen::tap(s.dpy(), "a");
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
    EXPECT_EQ(s.program->errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreensaverOnTwoMonitors, ::testing::ValuesIn(kEveryStart), startName);

// On the layout whose desktop starts left of the primary monitor, the pointer
// resting on the second one: each way of ending it still ends it.
constexpr TwoMonitorStart kLeftOfPrimary{{TwoMonitors::SecondLeft}, true};

class ScreensaverOnTwoMonitorsEnds : public ::testing::TestWithParam<Ending> {};

TEST_P(ScreensaverOnTwoMonitorsEnds, WithStatusZero)
{
    Session s = onTwoMonitors(kLeftOfPrimary, saverCommand({"/s"}));
    ASSERT_TRUE(s.window.id);
    sleepFor(1.0);
    GetParam().act(s);
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
}

INSTANTIATE_TEST_SUITE_P(
    Dismissal, ScreensaverOnTwoMonitorsEnds,
    ::testing::Values(Ending{"LetterKey", [](const Session& s) { screen::tap(s.dpy(), "q"); }},
                      Ending{"MouseButton", [](const Session& s) { screen::click(s.dpy(), 1); }},
                      Ending{"Pointer16LeftOnTheSecondMonitor",
                             [](const Session& s) {
                                 const screen::Area rest = restingArea(kLeftOfPrimary);
                                 screen::movePointer(s.dpy(), rest.x + rest.width / 2 - 16, rest.y + rest.height / 2);
                             }},
                      Ending{"CloseRequest",
                             [](const Session& s) { screen::requestClose(s.dpy(), s.window.id); }}),
    [](const auto& info) { return std::string(info.param.name); });

// One picture per monitor, each drawn once a step: still at most 61.4 frames
// presented a second (see PresentsAtMostSixtyFramesASecond).
TEST(ScreensaverOnTwoMonitors, PresentsAtMostSixtyFramesASecond)
{
    Session s = onTwoMonitors(kLeftOfPrimary, saverCommand({"/s"}), {{"WINEDEBUG", "+fps"}});
    ASSERT_TRUE(s.window.id);
    expectAtMostSixtyFramesASecond(s);
}

// The program on two monitors covers the primary one and, wherever the
// pointer rested, only input ends it: with the landed program the pointer,
// moved to the primary's corner, was found at its edge and the program ended
// by itself.
class UnderWineOnTwoMonitors : public ::testing::TestWithParam<TwoMonitorStart> {};

TEST_P(UnderWineOnTwoMonitors, ShowsTheModelsPictureOnThePrimaryAndOnlyEscapeEndsIt)
{
    Session s = onTwoMonitors(GetParam(), {OMBRIX_WINE_RUN, OMBRIX_WINDOWS_EXE});
    ASSERT_TRUE(s.window.id) << "no window titled Ombrix Set";
    s.area = GetParam().monitors.primary();
    ASSERT_TRUE(drawn(s)) << "nothing drawn on the primary monitor";
    s.readyAt = now();
    liveStep(s);
    sleepFor(std::max(0.0, s.readyAt + 6 - now()));
    ASSERT_TRUE(s.program->running()) << "ended by itself";
    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
}

INSTANTIATE_TEST_SUITE_P(Layouts, UnderWineOnTwoMonitors,
                         ::testing::Values(kEveryStart[1], kEveryStart[2], kEveryStart[3]), startName);

// A place the pointer rests on when a program starts, away from the corner,
// and the display's scale in dots per inch: 96 is 100%; 120, 144 and 192,
// Windows' 125%, 150% and 200%, are set up by tests/wine-run.sh
// (OMBRIX_WINE_DPI) so that a program that declares no DPI awareness reads
// coordinates scaled down, as on Windows.
struct Resting {
    int dpi;
    int x, y;
};

std::ostream& operator<<(std::ostream& out, const Resting& r)
{
    return out << r.dpi << "dpi_At" << r.x << "_" << r.y;
}

std::string restingName(const ::testing::TestParamInfo<Resting>& info)
{
    std::ostringstream name;
    name << info.param;
    return name.str();
}

std::vector<std::pair<std::string, std::string>> restingEnv(const Resting& r)
{
    std::vector<std::pair<std::string, std::string>> env{
        {"OMBRIX_POINTER_AT", std::to_string(r.x) + " " + std::to_string(r.y)}};
    if (r.dpi != 96)
        env.emplace_back("OMBRIX_WINE_DPI", std::to_string(r.dpi));
    return env;
}

// The window titled "Ombrix Set" covers `area` of the screen.
void expectWindowOver(const Session& s, const screen::Area& area)
{
    const screen::WindowInfo w = screen::findWindow(s.dpy(), "Ombrix Set", 5);
    EXPECT_TRUE(w.x == area.x && w.y == area.y && w.width == area.width && w.height == area.height)
        << "the window is at " << w.x << "," << w.y << " size " << w.width << "x" << w.height << " (first seen at "
        << s.window.x << "," << s.window.y << " size " << s.window.width << "x" << s.window.height << "), not at "
        << area.x << "," << area.y << " size " << area.width << "x" << area.height
        << (s.program->running() ? "" : "; the program has ended");
}

// The program started with the pointer resting away from the corner covers
// the screen, keeps running with no input, and a movement of 16 pixels from
// where the pointer rests ends it. With the landed program Wine reported the
// pointer moved to the corner, read it back there, and a second later read it
// where it rested, and the program ended by itself.
class UnderWineRestingAwayFromTheCorner : public ::testing::TestWithParam<Resting> {};

TEST_P(UnderWineRestingAwayFromTheCorner, CoversTheScreenAndOnlyAMovementEndsIt)
{
    const Resting rest = GetParam();
    Session s(320, 180, restingEnv(rest), Session::Bare, {OMBRIX_WINE_RUN, OMBRIX_WINDOWS_EXE});
    ASSERT_TRUE(s.window.id) << "no window titled Ombrix Set";
    s.readyAt = now();
    ASSERT_TRUE(drawn(s)) << (s.program->running() ? "nothing drawn" : "ended by itself");
    sleepFor(std::max(0.0, s.readyAt + 6 - now()));
    ASSERT_TRUE(s.program->running()) << "ended by itself";
    expectWindowOver(s, {0, 0, 320, 180});
    screen::movePointer(s.dpy(), rest.x + (rest.x < 160 ? 16 : -16), rest.y);
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
}

INSTANTIATE_TEST_SUITE_P(Places, UnderWineRestingAwayFromTheCorner,
                         ::testing::Values(Resting{96, 225, 125}, Resting{96, 25, 150}, Resting{96, 300, 20},
                                           Resting{144, 75, 75}),
                         restingName);

// The screensaver under display scaling, the pointer resting away from the
// corner: one window over the whole screen with the model's picture at the
// screen's real size, running until a key. The landed screensaver, which
// declared no awareness, read the monitor and the pointer scaled down before
// its window existed: it covered the top-left part of the screen (at 150%,
// two thirds of each axis) and ended by itself, the pointer read again in
// real pixels taken for a movement. Only a Wine that scales an unaware
// program's coordinates can tell (scripts/test-windows.sh). On two monitors
// that Wine (10) spans no window over both, scaled or not, so they are not
// tried here.
class ScreensaverScaled : public ::testing::TestWithParam<Resting> {};

TEST_P(ScreensaverScaled, CoversTheScreenInRealPixelsAndRunsUntilAKey)
{
    const Resting rest = GetParam();
    Session s(320, 180, restingEnv(rest), Session::Bare, saverCommand({"/s"}));
    ASSERT_TRUE(s.ready(rest.x, rest.y)) << "no window titled Ombrix Set, or the pointer moved";
    sleepFor(1.0);
    expectWindowOver(s, {0, 0, 320, 180});
    ASSERT_TRUE(drawn(s)) << (s.program->running() ? "nothing drawn" : "ended by itself");
    liveStep(s);
    sleepFor(std::max(0.0, s.readyAt + 6 - now()));
    ASSERT_TRUE(s.program->running()) << "ended by itself";
    screen::tap(s.dpy(), "a");
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
    EXPECT_EQ(s.program->errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreensaverScaled,
                         ::testing::Values(Resting{120, 225, 125}, Resting{144, 75, 75}, Resting{192, 60, 40}),
                         restingName);

// The preview, as the Screen Saver Settings dialog starts it: with /p and the
// handle of a 152x112 window of another program (tests/windows/preview_host),
// which reports what it sees of the saver's windows on standard output.
bool waitForOutput(const Program& program, const std::string& text, double seconds)
{
    const double until = now() + seconds;
    while (program.output().find(text) == std::string::npos) {
        if (now() > until)
            return false;
        sleepFor(0.1);
    }
    return true;
}

TEST(ScreensaverPreview, LivesInAChildFillingTheGivenWindowIgnoresInputAndEndsWithIt)
{
    XServer server(320, 180);
    Display* dpy = server.connection();
    Program host({OMBRIX_WINE_RUN, OMBRIX_PREVIEW_HOST, std::string("Z:") + OMBRIX_WINDOWS_SCR}, server.display());
    const screen::WindowInfo w = screen::findWindow(dpy, "Ombrix Set preview host", 30);
    ASSERT_TRUE(w.id) << host.output() << host.errors();
    ASSERT_TRUE(waitForOutput(host, "child windows", 20)) << host.output();
    EXPECT_NE(
        host.output().find("child windows 1, first of the saver's process yes, at 0,0 size 152x112, client area 152x112\n"),
        std::string::npos)
        << host.output();

    screen::focus(dpy, w.id);
    for (const char* key : {"a", "Escape", "space", "Return"})
        screen::tap(dpy, key);
    for (const auto& [x, y] : {std::pair{100, 80}, {150, 100}, {5, 5}, {300, 170}, {60, 50}})
        screen::movePointer(dpy, x, y);
    screen::click(dpy, 1);
    sleepFor(1.0);
    // Nothing but the host's window on the screen: no window of the saver's
    // own, nothing full-screen.
    const screen::Area hostArea{w.x, w.y, w.width, w.height};
    EXPECT_TRUE(screen::uniformOutside(screen::capture(dpy), server.width(), hostArea, 0, 0, 0));

    screen::requestClose(dpy, w.id);
    EXPECT_TRUE(endsWithStatusZero(host, 20)) << host.output();
    const std::string out = host.output();
    EXPECT_NE(out.find("visible top-level windows of the saver, at most 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("saver running when the window closed yes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("saver ended with status 0\n"), std::string::npos) << out;
}

// Under Wine, what a process draws in a window of another process never
// reaches the screen; so the preview's picture is checked in one process:
// tests/windows/preview_window gives the preview's code a 152x112 window of
// its own at (40, 30), titled "Ombrix Set".
TEST(ScreensaverPreview, ShowsTheModelsPictureAt152x112InTheGivenWindowAndNothingElse)
{
    Session s(320, 180, {}, Session::Bare, {OMBRIX_WINE_RUN, OMBRIX_PREVIEW_WINDOW});
    ASSERT_TRUE(s.ready());
    EXPECT_EQ(s.window.x, 40);
    EXPECT_EQ(s.window.y, 30);
    ASSERT_EQ(s.window.width, 152);
    ASSERT_EQ(s.window.height, 112);
    s.area = {s.window.x, s.window.y, s.window.width, s.window.height};
    // The first frame waits for the driver to compile the fragment program.
    sleepFor(2.0);
    liveStep(s);
    EXPECT_TRUE(screen::uniformOutside(screen::capture(s.dpy()), 320, s.area, 0, 0, 0));
    screen::requestClose(s.dpy(), s.window.id);
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
    EXPECT_EQ(s.program->errors(), "");
}

// Settings, asked for with /c or no argument (Explorer's "Configure"): a
// message box says there are none, and Enter closes it.
class ScreensaverSettings : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ScreensaverSettings, SayNothingToSetInAMessageBoxThatEnterCloses)
{
    Session s(640, 360, {}, Session::Bare, saverCommand(GetParam()));
    ASSERT_TRUE(s.window.id) << "no window titled Ombrix Set";
    EXPECT_LT(s.window.width, 640);
    EXPECT_LT(s.window.height, 360);
    sleepFor(0.5);
    const screen::Area box{s.window.x, s.window.y, s.window.width, s.window.height};
    EXPECT_TRUE(screen::uniformOutside(s.capture(), 640, box, 0, 0, 0)) << "more than the message box on the screen";
    screen::focus(s.dpy(), s.window.id);
    screen::tap(s.dpy(), "Return");
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
}

INSTANTIATE_TEST_SUITE_P(Configure, ScreensaverSettings,
                         ::testing::Values(std::vector<std::string>{"/c"}, std::vector<std::string>{}),
                         [](const auto& info) { return info.param.empty() ? std::string("NoArgument")
                                                                         : std::string("SlashC"); });

// The old password change: nothing to do.
TEST(ScreensaverUnderWine, AskedForThePasswordChangeEndsWithStatusZero)
{
    XServer server(160, 90);
    Program saver(saverCommand({"/a", "1234"}), server.display());
    EXPECT_TRUE(endsWithStatusZero(saver, kEndSeconds));
}

} // namespace
