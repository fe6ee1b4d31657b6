// ombrix-idle's decisions, without a desktop: its command line, the route it
// takes, when it starts Ombrix Set, and its autostart entry.

#include "idle/arguments.hpp"
#include "idle/autostart.hpp"
#include "idle/idle_periods.hpp"
#include "idle/routes.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace idle;

TEST(IdleArguments, SecondsAutostartAndNoAutostartAreTakenAndAnythingElseRefused)
{
    struct Case {
        std::vector<std::string> args;
        std::optional<Request::What> what;
        unsigned long seconds;
    };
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

TEST(IdlePeriods, OneStartPerIdlePeriodNoneWhileItRunsOrWhileInhibited)
{
    OncePerIdlePeriod periods;
    EXPECT_FALSE(periods.idleBegan(true)) << "started while the desktop inhibits idleness";
    EXPECT_TRUE(periods.idleBegan(false));
    EXPECT_FALSE(periods.idleBegan(false)) << "a second started while the first runs";
    periods.ended();
    EXPECT_TRUE(periods.idleBegan(false)) << "none started in the next idle period";
    periods.ended();
    EXPECT_FALSE(periods.running());
}

TEST(IdlePeriods, XIdleTimeBeginsOnePeriodPerTimeoutWithoutInputWhateverTheReadings)
{
    IdleTime idle(3000);
    // Input at 0; readings before the timeout, at it, and on while idle.
    EXPECT_FALSE(idle.reached(1000, 1000));
    EXPECT_EQ(idle.nextReadingMs(1000), 2000);
    EXPECT_FALSE(idle.reached(2999, 2999));
    EXPECT_TRUE(idle.reached(3000, 3000));
    EXPECT_EQ(idle.nextReadingMs(3000), 1000);
    EXPECT_FALSE(idle.reached(4002, 4000)) << "the readings' jitter begins no period";
    EXPECT_FALSE(idle.reached(5000, 5003));
    // Input at 5500, seen in a reading before the timeout: the next period
    // begins a timeout after it.
    EXPECT_FALSE(idle.reached(6000, 500));
    EXPECT_FALSE(idle.reached(8499, 2999));
    EXPECT_TRUE(idle.reached(8500, 3000));
    // Input at 9000, and no reading until a whole timeout after it (a busy
    // machine): still a new period.
    EXPECT_TRUE(idle.reached(15000, 6000));
    EXPECT_FALSE(idle.reached(16000, 7000));
}

TEST(IdleAutostart, EntryGoesToXdgConfigHomeOrDotConfigAndRunsTheProgramWithTheSeconds)
{
    EXPECT_EQ(autostartPath("/x/conf", "/home/u"), "/x/conf/autostart/ombrix-idle.desktop");
    EXPECT_EQ(autostartPath(nullptr, "/home/u"), "/home/u/.config/autostart/ombrix-idle.desktop");
    EXPECT_EQ(autostartPath("", "/home/u"), "/home/u/.config/autostart/ombrix-idle.desktop");
    EXPECT_EQ(autostartPath("relative", "/home/u"), "/home/u/.config/autostart/ombrix-idle.desktop");
    EXPECT_EQ(autostartPath(nullptr, nullptr), std::nullopt);

    const std::string entry = autostartEntry("/usr/bin/ombrix-idle", 300);
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=/usr/bin/ombrix-idle 300\n"), std::string::npos);

    // Paths as the Exec key must carry them.
    EXPECT_EQ(execWord("/opt/ombrix set/bin/ombrix-idle"), "\"/opt/ombrix set/bin/ombrix-idle\"");
    EXPECT_EQ(execWord("/opt/100%/ombrix-idle"), "/opt/100%%/ombrix-idle");
    EXPECT_EQ(execWord("/opt/$x\"y/ombrix-idle"), "\"/opt/\\\\$x\\\\\"y/ombrix-idle\"");
}
