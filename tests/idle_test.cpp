// ombrix-idle's decisions, without a desktop: its command line, the route it
// takes, when it shows its display and when it takes it away, which of sway's
// outputs is at a place, and its autostart entry.

#include "idle/arguments.hpp"
#include "idle/autostart.hpp"
#include "idle/idle_periods.hpp"
#include "idle/routes.hpp"
#include "idle/sway_outputs.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace idle;

TEST(IdleArguments, SecondsAutostartAndNoAutostartAreTakenAndAnythingElseRefused)
{
    struct Case {
        std::vector<std::string> args;
        // No value means the arguments must be refused; `seconds` is then not compared.
        std::optional<Request::What> what;
        unsigned long seconds;
    };
    // The accepted range is 1 to 4294967, tried at both ends and one past each. The twenty nines
    // exceed even 64 bits, so a parser that let the number wrap round could take them for a valid
    // one. Signs, a leading space and trailing letters are refused too, which a plain strtoul
    // would let through.
    const Case cases[] = {
        {{"300"}, Request::Watch, 300},
        {{"1"}, Request::Watch, 1},
        {{"4294967"}, Request::Watch, 4294967},
        {{"--autostart", "60"}, Request::Autostart, 60},
        {{"--no-autostart"}, Request::NoAutostart, 0},
        {{"--help"}, Request::Help, 0},
        {{}, std::nullopt, 0},
        {{"0"}, std::nullopt, 0},
        {{"4294968"}, std::nullopt, 0},
        {{"99999999999999999999"}, std::nullopt, 0},
        {{"-5"}, std::nullopt, 0},
        {{"+5"}, std::nullopt, 0},
        {{"5s"}, std::nullopt, 0},
        {{" 5"}, std::nullopt, 0},
        {{"3", "4"}, std::nullopt, 0},
        {{"--autostart"}, std::nullopt, 0},
        {{"--autostart", "0"}, std::nullopt, 0},
        {{"--no-autostart", "5"}, std::nullopt, 0},
        {{"5", "--autostart"}, std::nullopt, 0},
        {{"--verbose"}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const std::string args = ::testing::PrintToString(c.args);
        const std::optional<Request> request = parseArguments(c.args);
        // Has to stop the test on a mismatch: below, `*c.what` is read whenever there is a
        // request, and that needs both to hold a value.
        ASSERT_EQ(request.has_value(), c.what.has_value()) << args;
        if (request) {
            EXPECT_EQ(request->what, *c.what) << args;
            EXPECT_EQ(request->seconds, c.seconds) << args;
        }
    }
}

TEST(IdleRoutes, TheFirstOfferedInOrderAndMitScreenSaverNeverOnXwayland)
{
    struct Case {
        const char* desktop;
        Offers offers;
        std::optional<Route> route;
    };
    // As the rows show, the flags stand for ext_idle_notifier, the KDE protocol, mutter's monitor,
    // the X extension, and whether the X server is Xwayland. The first four are in order of
    // preference; the last offers nothing and only rules out the fourth.
    const Case cases[] = {
        {"kwin 5.27, with Xwayland", {true, true, false, false, true}, Route::ExtIdleNotifier},
        {"sway 1.7", {false, true, false, false, true}, Route::KdeIdle},
        {"sway 1.10", {true, true, false, false, true}, Route::ExtIdleNotifier},
        {"mutter 43", {false, false, true, false, true}, Route::MutterIdleMonitor},
        {"mutter with an Xwayland that has the extension", {false, false, true, true, true},
         Route::MutterIdleMonitor},
        {"Xorg", {false, false, false, true, false}, Route::ScreenSaver},
        {"Xorg, with a stray session bus and no mutter", {false, false, false, true, false}, Route::ScreenSaver},
        {"Xwayland with the extension, no compositor route", {false, false, false, true, true}, std::nullopt},
        {"an X server without the extension", {false, false, false, false, false}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseRoute(c.offers), c.route) << c.desktop;
}

TEST(IdlePeriods, ShownAtEachIdlePeriodUnlessInhibitedOrLockedAndGoneWhenTheUserIsBackOrItLocks)
{
    using A = DisplayRule::Action;
    // One rule lives through the whole test, so each expectation depends on the calls before it;
    // moving or removing a line changes what the later ones should give.
    DisplayRule rule;
    EXPECT_EQ(rule.heard(Heard::Back, false), A::Keep) << "taken away while not shown";
    // The second argument says whether the desktop inhibits idleness. The refused period leaves
    // the rule not shown, so the next line can still show.
    EXPECT_EQ(rule.heard(Heard::Idle, true), A::Keep) << "shown while the desktop inhibits idleness";
    EXPECT_EQ(rule.heard(Heard::Idle, false), A::Show);
    EXPECT_EQ(rule.heard(Heard::Idle, false), A::Keep) << "shown a second time";
    EXPECT_EQ(rule.heard(Heard::Nothing, false), A::Keep);
    EXPECT_EQ(rule.heard(Heard::Back, false), A::Hide);
    EXPECT_EQ(rule.heard(Heard::Idle, false), A::Show) << "not shown in the next idle period";

    // Locking while shown hides at once, with no word of the user's return. Unlocking by itself
    // brings nothing back: it takes another Idle.
    EXPECT_EQ(rule.lock(true), A::Hide) << "left up under the lock";
    EXPECT_EQ(rule.heard(Heard::Idle, false), A::Keep) << "shown while locked";
    EXPECT_EQ(rule.heard(Heard::Back, false), A::Keep);
    EXPECT_EQ(rule.lock(false), A::Keep) << "shown at the unlock, with no idle period";
    EXPECT_EQ(rule.heard(Heard::Idle, false), A::Show) << "not shown in the first idle period after the unlock";

    // Here the display has ended without the rule asking for it. The rule must forget it was
    // shown, or the next Idle would be answered with Keep, as for a second showing.
    rule.gone();
    EXPECT_FALSE(rule.shown());
    EXPECT_EQ(rule.heard(Heard::Idle, false), A::Show);
}

TEST(IdlePeriods, XIdleTimeBeginsOnePeriodPerTimeoutWithoutInputAndFallsAtTheUsersReturn)
{
    // read() takes the time now and the time since the last input, both in milliseconds. Their
    // difference is when that input came, and a change in it is how a new input is told from
    // continued idleness.
    IdleTime idle(3000);
    // Input at 0; readings before the timeout, at it, and on while idle.
    EXPECT_EQ(idle.read(1000, 1000), Heard::Nothing);
    // 3000 less the 1000 already idle: the next reading falls just when the timeout is reached,
    // with none needed before.
    EXPECT_EQ(idle.nextReadingMs(1000), 2000);
    EXPECT_EQ(idle.read(2999, 2999), Heard::Nothing);
    EXPECT_EQ(idle.read(3000, 3000), Heard::Idle);
    // Once idle, there is no moment to wait for, as the user can return at any time, so the
    // readings become frequent.
    EXPECT_EQ(idle.nextReadingMs(3000), 100) << "the user's return not noticed within half a second";
    // The last input now seems to be at 2, and in the next reading at -3, instead of 0.
    // Differences this small must not count as input, or the display would be taken away with
    // nobody there.
    EXPECT_EQ(idle.read(4002, 4000), Heard::Nothing) << "the readings' jitter taken for input";
    EXPECT_EQ(idle.read(5000, 5003), Heard::Nothing);
    // Input at 5500, seen in a reading before the timeout: the user is back,
    // and the next period begins a timeout after it.
    EXPECT_EQ(idle.read(5600, 100), Heard::Back);
    // 6000 less 500 is 5500 again, the input already reported, so there is nothing new to tell.
    EXPECT_EQ(idle.read(6000, 500), Heard::Nothing) << "back twice for one input";
    EXPECT_EQ(idle.read(8499, 2999), Heard::Nothing);
    // 5500 plus the timeout of 3000: the period is counted from the input itself, not from the
    // reading at 5600 that noticed it.
    EXPECT_EQ(idle.read(8500, 3000), Heard::Idle);
    // Input at 9000, and no reading until a whole timeout after it (a busy
    // machine): still a new period, with the display left up.
    EXPECT_EQ(idle.read(15000, 6000), Heard::Idle);
    // Still the input at 9000, whose period has already been announced.
    EXPECT_EQ(idle.read(16000, 7000), Heard::Nothing);
}

// sway 1.7's answer to GET_OUTPUTS for two outputs, shortened: each
// output's fields in sway's order, with rectangles of its windows' kinds
// before the name that are not the output's.
const char* const swayOutputs = R"([ { "id": 3, "type": "output", "orientation": "none", "percent": null,
"urgent": false, "marks": [ ], "layout": "output", "border": "none", "current_border_width": 0,
"rect": { "x": 0, "y": 0, "width": 320, "height": 180 }, "deco_rect": { "x": 0, "y": 0, "width": 0,
"height": 0 }, "window_rect": { "x": 0, "y": 0, "width": 0, "height": 0 }, "geometry": { "x": 0, "y": 0,
"width": 0, "height": 0 }, "name": "HEADLESS-1", "window": null, "nodes": [ ], "floating_nodes": [ ],
"active": true, "modes": [ ], "current_mode": { "width": 320, "height": 180, "refresh": 60000 } },
{ "id": 5, "type": "output", "orientation": "none", "percent": null, "urgent": false, "marks": [ ],
"layout": "output", "border": "none", "current_border_width": 0,
"rect": { "x": 320, "y": 0, "width": 240, "height": 200 }, "deco_rect": { "x": 0, "y": 0, "width": 0,
"height": 0 }, "window_rect": { "x": 0, "y": 0, "width": 0, "height": 0 }, "geometry": { "x": 0, "y": 0,
"width": 0, "height": 0 }, "name": "HEADLESS-2", "window": null, "nodes": [ ], "floating_nodes": [ ],
"active": true, "modes": [ ], "current_mode": { "width": 240, "height": 200, "refresh": 60000 } } ])";

TEST(SwayOutputs, TheOutputWhoseRectangleHoldsThePlaceAndNoneOutsideAll)
{
    struct Case {
        int x, y;
        std::string output;
    };
    // A rectangle holds its left and top edges but not its right and bottom ones: x 319 is the
    // first output's last column and 320 the second's first. The outputs differ in height, so y
    // 190 is outside the first, 180 high, though it would be inside the second, 200 high.
    for (const Case& c : std::vector<Case>{{0, 0, "HEADLESS-1"},
                                           {319, 179, "HEADLESS-1"},
                                           {320, 0, "HEADLESS-2"},
                                           {559, 199, "HEADLESS-2"},
                                           {320, 200, ""},
                                           {100, 190, ""},
                                           {-1, 0, ""}})
        EXPECT_EQ(swayOutputAt(swayOutputs, c.x, c.y), c.output) << c.x << "," << c.y;
    EXPECT_EQ(swayOutputAt("", 0, 0), "");
    // It ends before the width, the height and the name, so the place cannot be matched even
    // though x and y agree.
    EXPECT_EQ(swayOutputAt(R"([ { "rect": { "x": 0, "y": 0 )", 0, 0), "") << "a cut answer";
}

TEST(IdleAutostart, EntryGoesToXdgConfigHomeOrDotConfigAndRunsTheProgramWithTheSeconds)
{
    EXPECT_EQ(autostartPath("/x/conf", "/home/u"), "/x/conf/autostart/ombrix-idle.desktop");
    // An unset, empty or relative XDG_CONFIG_HOME counts as not given, and the path falls back to
    // .config in the home directory.
    EXPECT_EQ(autostartPath(nullptr, "/home/u"), "/home/u/.config/autostart/ombrix-idle.desktop");
    EXPECT_EQ(autostartPath("", "/home/u"), "/home/u/.config/autostart/ombrix-idle.desktop");
    EXPECT_EQ(autostartPath("relative", "/home/u"), "/home/u/.config/autostart/ombrix-idle.desktop");
    // With neither directory known there is no path at all, rather than one relative to wherever
    // the program was started.
    EXPECT_EQ(autostartPath(nullptr, nullptr), std::nullopt);

    const std::string entry = autostartEntry("/usr/bin/ombrix-idle", 300);
    // rfind() with position 0 can match only at the start, so this checks that the group header is
    // the very first line.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    // The newlines on both sides make it a whole line: without the last, 3000 seconds would pass
    // for 300.
    EXPECT_NE(entry.find("\nExec=/usr/bin/ombrix-idle 300\n"), std::string::npos);

    // Paths as the Exec key must carry them.
    EXPECT_EQ(execWord("/opt/ombrix set/bin/ombrix-idle"), "\"/opt/ombrix set/bin/ombrix-idle\"");
    // A single % would begin a field code in an Exec key, so it is doubled. It needs no quotes,
    // unlike the space above.
    EXPECT_EQ(execWord("/opt/100%/ombrix-idle"), "/opt/100%%/ombrix-idle");
    // Two layers of escaping: inside quotes, $ and the double quote each need a backslash, and
    // that backslash is doubled because the entry's string values have escapes of their own. The
    // file thus holds two backslashes before each, written as four in this literal.
    EXPECT_EQ(execWord("/opt/$x\"y/ombrix-idle"), "\"/opt/\\\\$x\\\\\"y/ombrix-idle\"");
}
