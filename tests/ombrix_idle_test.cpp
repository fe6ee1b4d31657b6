// ombrix-idle, installed into a scratch prefix with the display mode it
// shows: on each desktop of two monitors, with real input (XTest on an X
// server; through the compositor on sway, mutter and kwin, each started once
// for the whole scenario), it shows the picture on every monitor once per
// idle period until any input; and what it does when killed, with no
// desktop, wrong arguments and its autostart entry.

#include "support/desktop.hpp"
#include "support/gnome_shell.hpp"
#include "support/kwin.hpp"
#include "support/session.hpp"
#include "support/sway.hpp"
#include "support/xserver.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

// The installed tree, for all the cases of a run.
std::string prefix;
std::string installFailure;

std::string idleProgram()
{
    return prefix + "/bin/ombrix-idle";
}

// The display mode, as installed for XScreenSaver and found by ombrix-idle.
std::string saverProgram()
{
    return prefix + "/libexec/xscreensaver/ombrix-saver";
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Where ombrix-idle runs, and the user's input there.
struct Seat {
    virtual ~Seat() = default;
    virtual std::string display() const = 0;
    virtual Display* dpy() const = 0;
    virtual std::vector<std::pair<std::string, std::string>> environment() const = 0;
    // The monitors, each one's place on the X screen.
    virtual std::vector<screen::Area> monitors() const = 0;
    // Input of each kind: the pointer moved by one pixel, a key that is not
    // Escape, a click.
    virtual void nudge() = 0;
    virtual void key() = 0;
    virtual void click() = 0;
    // What monitor `i` shows, rows from the top, RGB, where `window` is the
    // window over it: the compositor's picture of the output where the tests
    // can take it, else the window's picture as the X server holds it.
    virtual std::vector<std::uint8_t> shows(std::size_t i, unsigned long window) const
    {
        const screen::Area m = monitors()[i];
        return screen::captureWindow(dpy(), window, m.width, m.height);
    }
};

// An X server of two monitors (Xorg's dummy driver, RandR), under a window
// manager, with no session bus and no Wayland display: ombrix-idle takes
// MIT-SCREEN-SAVER. Input through XTest.
struct OnX : Seat {
    static constexpr TwoMonitors kMonitors{TwoMonitors::SecondRight};
    XServer server{kMonitors};
    WindowManager manager{server};
    int x = 100;

    std::string display() const override { return server.display(); }
    Display* dpy() const override { return server.connection(); }
    std::vector<std::pair<std::string, std::string>> environment() const override
    {
        return {{"WAYLAND_DISPLAY", ""}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    }
    std::vector<screen::Area> monitors() const override { return {kMonitors.primary(), kMonitors.second()}; }
    void nudge() override { screen::movePointer(dpy(), ++x, 90); }
    void key() override { screen::tap(dpy(), "a"); }
    void click() override { screen::click(dpy(), 1); }
    std::vector<std::uint8_t> shows(std::size_t i, unsigned long) const override
    {
        return screen::capture(dpy(), monitors()[i]);
    }
};

// A Wayland desktop of two outputs of different sizes (kwin's are of one
// size), input through the compositor; the picture of each output as the
// compositor takes it, where the tests can have it (sway's grim, kwin's
// screenshot service).
struct OnDesktop : Seat {
    std::unique_ptr<Desktop> desktop;
    int x = 100;

    explicit OnDesktop(const std::string& compositor, OutputSize second = {})
        : OnDesktop(startDesktop(compositor, 320, 180, second))
    {
    }
    explicit OnDesktop(std::unique_ptr<Desktop> d) : desktop(std::move(d))
    {
        desktop->placePointer(x, 90);
        desktop->sync();
    }
    std::string display() const override { return desktop->display(); }
    Display* dpy() const override { return desktop->connection(); }
    std::vector<std::pair<std::string, std::string>> environment() const override
    {
        return desktop->sessionEnvironment();
    }
    std::vector<screen::Area> monitors() const override { return desktop->outputs(); }
    void nudge() override
    {
        desktop->movePointer(++x, 90);
        desktop->sync();
    }
    void key() override
    {
        desktop->tap(XK_a);
        desktop->sync();
    }
    void click() override
    {
        desktop->click();
        desktop->sync();
    }
    std::vector<std::uint8_t> shows(std::size_t i, unsigned long window) const override
    {
        std::vector<std::uint8_t> shot = desktop->captureOutput(i);
        return shot.empty() ? Seat::shows(i, window) : shot;
    }
};

// What a monitor shows, as the picture checks see it: the display mode's
// clock started after `started` and before `readyAt`.
struct MonitorPicture : ProgramOnScreen {
    const Seat& seat;
    std::size_t index;
    unsigned long window;
    MonitorPicture(const Seat& s, std::size_t i, unsigned long w) : seat(s), index(i), window(w) {}
    int width() const override { return seat.monitors()[index].width; }
    int height() const override { return seat.monitors()[index].height; }
    std::vector<std::uint8_t> capture() const override { return seat.shows(index, window); }
};

class OmbrixIdle : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        prefix = scratchDirectory("idle");
        const ::testing::AssertionResult result = cmakeInstall({OMBRIX_BUILD_DIR, "--prefix", prefix});
        installFailure = result ? "" : result.message();
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(prefix); }

    void SetUp() override { ASSERT_EQ(installFailure, ""); }

    // Ends the display modes that a failed case left running.
    void TearDown() override
    {
        for (pid_t pid : savers())
            kill(pid, SIGTERM);
    }

    static constexpr int timeout = 3;

    static std::vector<pid_t> savers() { return processesOf(saverProgram()); }

    // Waits up to half a minute for the display: one window of ombrix-idle's
    // on each monitor, covering it, each with a display mode drawing in it.
    // The windows, in the monitors' order; none if it does not come.
    static std::vector<screen::WindowInfo> shown(const Seat& seat)
    {
        const std::vector<screen::Area> monitors = seat.monitors();
        const double until = now() + 30;
        for (;;) {
            std::vector<screen::WindowInfo> windows = screen::windowsOfClass(seat.dpy(), "ombrix");
            std::vector<screen::WindowInfo> covering;
            for (const screen::Area& m : monitors)
                for (const screen::WindowInfo& w : windows)
                    if (w.x == m.x && w.y == m.y && w.width == m.width && w.height == m.height)
                        covering.push_back(w);
            if (windows.size() == monitors.size() && covering.size() == monitors.size() &&
                savers().size() == monitors.size())
                return covering;
            if (now() > until) {
                std::ostringstream seen;
                for (const screen::WindowInfo& w : windows)
                    seen << " " << w.width << "x" << w.height << "+" << w.x << "+" << w.y;
                ADD_FAILURE() << "no window on each monitor: windows" << seen.str() << "; " << savers().size()
                              << " display modes";
                return {};
            }
            sleepFor(0.05);
        }
    }

    // Waits up to ten seconds for no window of ombrix-idle's and no display
    // mode; how long it took, or a negative number.
    static double gone(const Seat& seat)
    {
        const double start = now(), until = start + 10;
        while (!screen::windowsOfClass(seat.dpy(), "ombrix").empty() && now() < until)
            sleepFor(0.005);
        const double windowsGone = now() - start;
        while (!savers().empty() && now() < until)
            sleepFor(0.02);
        const std::size_t windows = screen::windowsOfClass(seat.dpy(), "ombrix").size(), modes = savers().size();
        if (windows > 0 || modes > 0)
            std::cout << "left after 10 s: " << windows << " windows of ombrix-idle's, " << modes
                      << " display modes\n";
        return windows == 0 && modes == 0 ? windowsGone : -1;
    }

    // The ids of ombrix-idle's windows, as listed and as found by shown().
    static std::vector<unsigned long> windowIds(const Seat& seat)
    {
        return ids(screen::windowsOfClass(seat.dpy(), "ombrix"));
    }
    static std::vector<unsigned long> ids(const std::vector<screen::WindowInfo>& windows)
    {
        std::vector<unsigned long> found;
        for (const screen::WindowInfo& w : windows)
            found.push_back(w.id);
        std::sort(found.begin(), found.end());
        return found;
    }

    // Nothing shown for the first `seconds` after `since`.
    static void nothingShownFor(const Seat& seat, double since, double seconds)
    {
        while (now() < since + seconds) {
            ASSERT_TRUE(screen::windowsOfClass(seat.dpy(), "ombrix").empty() && savers().empty())
                << "shown " << now() - since << " s after input";
            sleepFor(0.05);
        }
    }

    // The whole scenario on one desktop, with ombrix-idle started once:
    // nothing shown until a timeout after the last input; then a window on
    // each monitor, each showing the model's picture at the monitor's size,
    // at most one frame per animation step; gone at any input, a one-pixel
    // move, a key that is not Escape, a click; shown again after each idle
    // period; SIGTERM ends ombrix-idle with status 0, and the display with
    // it.
    static void showsThePictureOnEveryMonitorUntilAnyInput(Seat& seat, const std::vector<std::string>& routes)
    {
        ASSERT_TRUE(savers().empty());
        const std::string swapCount = "/tmp/ombrix-idle-swaps-" + std::to_string(getpid());
        std::filesystem::remove(swapCount);
        std::vector<std::pair<std::string, std::string>> env = seat.environment();
        env.insert(env.end(), {{"LD_PRELOAD", OMBRIX_SWAP_COUNTER}, {"OMBRIX_SWAP_COUNT", swapCount}});
        Program idle({idleProgram(), std::to_string(timeout)}, seat.display(), env);
        seat.nudge();
        double active = now();
        nothingShownFor(seat, active, timeout - 1);

        std::vector<screen::WindowInfo> windows = shown(seat);
        ASSERT_EQ(windows.size(), seat.monitors().size()) << idle.output() << idle.errors();
        std::cout << idle.output();
        EXPECT_TRUE(std::any_of(routes.begin(), routes.end(),
                                [&](const std::string& r) { return idle.output().find(r) != std::string::npos; }))
            << "not the route expected here: " << idle.output();
        const double readyAt = now();
        // The compositor may show a new window with an animation of its own:
        // mutter grows it in from the middle, its desktop around it (seen
        // up to the display mode's 11th step, in 10 starts of 25 on Debian
        // 13). The pictures are judged once that is over.
        sleepFor(1.0);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            SCOPED_TRACE("monitor " + std::to_string(i));
            MonitorPicture picture(seat, i, windows[i].id);
            picture.started = active + timeout - 1;
            picture.readyAt = readyAt;
            ASSERT_TRUE(drawn(picture)) << "nothing drawn on monitor " << i;
            picture.readyAt = now();
            liveStep(picture);
        }

        // Each kind of input ends it; the next idle period shows it again.
        const std::vector<std::pair<const char*, void (Seat::*)()>> inputs{
            {"a one-pixel move", &Seat::nudge}, {"a key", &Seat::key}, {"a click", &Seat::click}};
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (i > 0) {
                nothingShownFor(seat, active, timeout - 1);
                windows = shown(seat);
                ASSERT_EQ(windows.size(), seat.monitors().size()) << idle.output() << idle.errors();
            }
            ASSERT_EQ(windowIds(seat), ids(windows)) << "the display did not stay until " << inputs[i].first << ": "
                                                     << idle.output();
            (seat.*inputs[i].second)();
            active = now();
            const double took = gone(seat);
            ASSERT_GE(took, 0) << "still shown 10 s after " << inputs[i].first << ": " << idle.output();
            std::cout << "gone " << took << " s after " << inputs[i].first << "\n";
            ::testing::Test::RecordProperty(std::string("goneAfter ") + inputs[i].first, std::to_string(took));
            if (i == 0) {
                // At most one frame a step on each monitor, over each display
                // mode's life. The time since the test's last input is no
                // bound: the desktop may start the display early by its own
                // clock (kwin, 4 starts in 5 under load, by 0.06 s and more).
                std::ifstream counts(swapCount);
                long frames = 0;
                double lived = 0;
                std::size_t modes = 0;
                for (; counts >> frames >> lived; ++modes) {
                    EXPECT_LE(frames, lived * 60.0024 + 1) << "frames in " << lived << " s";
                    EXPECT_GT(frames, 10);
                }
                EXPECT_EQ(modes, seat.monitors().size()) << "frames counted by display mode";
            }
        }

        nothingShownFor(seat, active, timeout - 1);
        ASSERT_EQ(shown(seat).size(), seat.monitors().size()) << idle.output() << idle.errors();
        kill(idle.pid(), SIGTERM);
        int status = 0;
        ASSERT_TRUE(idle.waitExit(10, status)) << "SIGTERM did not end it";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        EXPECT_GE(gone(seat), 0) << "the display outlived ombrix-idle";
        std::filesystem::remove(swapCount);
        EXPECT_EQ(idle.errors().find("ombrix-idle:"), std::string::npos) << "a complaint: " << idle.errors();
    }
    // Shown on `seat`, the display goes when `lock` locks the desktop, and
    // nothing is shown under the lock screen.
    static void goesWhenTheDesktopLocks(Seat& seat, const std::function<void()>& lock)
    {
        Program idle({idleProgram(), std::to_string(timeout)}, seat.display(), seat.environment());
        seat.nudge();
        ASSERT_EQ(shown(seat).size(), 1u) << idle.output() << idle.errors();
        lock();
        const double took = gone(seat);
        ASSERT_GE(took, 0) << "still shown 10 s after the lock: " << idle.output();
        ::testing::Test::RecordProperty("goneAfterLock", std::to_string(took));
        EXPECT_EQ(count(idle.output(), "the desktop locked: Ombrix Set gone"), 1u) << idle.output();
        nothingShownFor(seat, now(), 2 * timeout);
    }
};

TEST_F(OmbrixIdle, OnTwoMonitorsOfXMitScreenSaverShowsEachTheModelsPictureUntilAnyInput)
{
    OnX seat;
    showsThePictureOnEveryMonitorUntilAnyInput(seat, {"MIT-SCREEN-SAVER"});
}

// sway 1.7 offers only org_kde_kwin_idle, 1.10 ext_idle_notifier_v1 too.
TEST_F(OmbrixIdle, OnTwoOutputsOfSwayAWaylandIdleProtocolShowsEachTheModelsPictureUntilAnyInput)
{
    OnDesktop seat("sway", {240, 200});
    showsThePictureOnEveryMonitorUntilAnyInput(seat, {"ext_idle_notifier_v1", "org_kde_kwin_idle"});
}

TEST_F(OmbrixIdle, OnTwoOutputsOfMutterItsIdleMonitorShowsEachTheModelsPictureUntilAnyInput)
{
    OnDesktop seat("mutter", {240, 200});
    showsThePictureOnEveryMonitorUntilAnyInput(seat, {"org.gnome.Mutter.IdleMonitor", "ext_idle_notifier_v1"});
}

TEST_F(OmbrixIdle, OnTwoOutputsOfKwinExtIdleNotifierShowsEachTheModelsPictureUntilAnyInput)
{
    OnDesktop seat("kwin", {320, 180});
    showsThePictureOnEveryMonitorUntilAnyInput(seat, {"ext_idle_notifier_v1"});
}

// sway keeps the desktop from idling while a window of the test's own is
// open, by its `inhibit_idle open`: the same inhibition as a client's
// zwp_idle_inhibitor, which sway's idle protocols respect.
TEST_F(OmbrixIdle, OnSwayAnIdleInhibitorKeepsItFromShowingAndOnceItEndsItShows)
{
    auto desktop = std::make_unique<Sway>(320, 180);
    const Sway& sway = *desktop;
    OnDesktop seat(std::move(desktop));
    const unsigned long window = screen::createWindow(seat.dpy());
    XStoreName(seat.dpy(), window, "idle inhibitor");
    XSync(seat.dpy(), False);
    const double until = now() + 10;
    for (bool inhibiting = false; !inhibiting;) {
        try {
            sway.command("[title=\"^idle inhibitor$\"] inhibit_idle open");
            inhibiting = true;
        } catch (const std::runtime_error& e) {
            ASSERT_LT(now(), until) << "sway did not take the window: " << e.what();
            sleepFor(0.1);
        }
    }

    Program idle({idleProgram(), std::to_string(timeout)}, seat.display(), seat.environment());
    seat.nudge();
    nothingShownFor(seat, now(), 2 * timeout + 2);
    EXPECT_EQ(count(idle.output(), "idle for"), 0u) << idle.output();

    screen::destroyWindow(seat.dpy(), window);
    ASSERT_EQ(shown(seat).size(), 1u) << "not shown once the inhibitor ended: " << idle.output();
    EXPECT_EQ(count(idle.output(), "showing Ombrix Set"), 1u) << idle.output();
    seat.key();
    EXPECT_GE(gone(seat), 0) << "not gone at a key";
}

// With no input the display stays, the same windows and display modes,
// here for a minute on mutter, which took a moved pointer or a full-screen
// change for the user's return; then a key ends it.
TEST_F(OmbrixIdle, OnMutterWithNoInputItStaysAMinuteUntilAKey)
{
    OnDesktop seat("mutter");
    Program idle({idleProgram(), std::to_string(timeout)}, seat.display(), seat.environment());
    seat.nudge();
    const std::vector<unsigned long> windows = ids(shown(seat));
    ASSERT_EQ(windows.size(), 1u) << idle.output() << idle.errors();
    const std::vector<pid_t> modes = savers();
    const double since = now();
    while (now() < since + 60) {
        ASSERT_EQ(windowIds(seat), windows) << "gone with no input " << now() - since << " s after shown";
        ASSERT_EQ(savers(), modes) << "display modes changed with no input";
        sleepFor(0.5);
    }
    EXPECT_EQ(count(idle.output(), "showing Ombrix Set"), 1u) << idle.output();
    seat.key();
    EXPECT_GE(gone(seat), 0) << "not gone at a key";
}

// kwin with its screen locker, which owns org.freedesktop.ScreenSaver.
TEST_F(OmbrixIdle, OnKwinTheDisplayGoesWhenTheSessionLocks)
{
    auto desktop = std::make_unique<Kwin>(320, 180, 1, true);
    Kwin& kwin = *desktop;
    OnDesktop seat(std::move(desktop));
    goesWhenTheDesktopLocks(seat, [&] { kwin.lock(); });
}

// GNOME Shell itself, whose screen shield says ActiveChanged as
// org.gnome.ScreenSaver.
TEST_F(OmbrixIdle, OnGnomeShellTheDisplayGoesWhenTheScreenLocks)
{
    auto desktop = std::make_unique<GnomeShell>(320, 180);
    GnomeShell& shell = *desktop;
    OnDesktop seat(std::move(desktop));
    goesWhenTheDesktopLocks(seat, [&] { shell.lock(); });
}

// SIGKILL leaves ombrix-idle no moment to take its display away: the X
// server destroys its windows with its connection, and the display modes in
// them end.
TEST_F(OmbrixIdle, KilledItsDisplayGoesWithIt)
{
    OnX seat;
    Program idle({idleProgram(), "1"}, seat.display(), seat.environment());
    ASSERT_EQ(shown(seat).size(), seat.monitors().size()) << idle.output() << idle.errors();
    kill(idle.pid(), SIGKILL);
    const double took = gone(seat);
    EXPECT_GE(took, 0) << "the display outlived ombrix-idle";
    ::testing::Test::RecordProperty("goneAfterSigkill", std::to_string(took));
}

// A display mode that does not end when told, SIGTERM, is killed 5 s later:
// here one that ignores SIGTERM, found beside a copy of ombrix-idle.
TEST_F(OmbrixIdle, ADisplayModeThatIgnoresBeingToldToEndIsKilled)
{
    const std::string dir = scratchDirectory("idle-stubborn");
    std::filesystem::copy_file(idleProgram(), dir + "/ombrix-idle");
    const std::string started = dir + "/started";
    std::ofstream(dir + "/ombrix-saver") << "#!/bin/sh\necho $$ >>" << started
                                         << "\ntrap '' TERM\nwhile :; do sleep 0.1; done\n";
    std::filesystem::permissions(dir + "/ombrix-saver", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    OnX seat;
    Program idle({dir + "/ombrix-idle", "1"}, seat.display(), seat.environment());
    std::vector<pid_t> savers;
    for (const double until = now() + 30; savers.size() < seat.monitors().size() && now() < until; sleepFor(0.05)) {
        std::ifstream in(started);
        savers.assign(std::istream_iterator<pid_t>(in), std::istream_iterator<pid_t>());
    }
    ASSERT_EQ(savers.size(), seat.monitors().size()) << idle.output() << idle.errors();
    seat.key();
    const double until = now() + 10;
    while (std::any_of(savers.begin(), savers.end(), [](pid_t p) { return kill(p, 0) == 0; }) && now() < until)
        sleepFor(0.05);
    for (const pid_t saver : savers)
        if (kill(saver, 0) == 0) {
            ADD_FAILURE() << "display mode " << saver << " still runs 10 s after a key";
            kill(saver, SIGKILL);
        }
    EXPECT_EQ(count(idle.errors(), "did not end within 5 s of being told: killed"), savers.size())
        << idle.errors();

    // Ended itself, it leaves none behind either, those it started since
    // included.
    kill(idle.pid(), SIGTERM);
    int status = 0;
    EXPECT_TRUE(idle.waitExit(10, status)) << "SIGTERM did not end it";
    std::ifstream in(started);
    for (std::istream_iterator<pid_t> saver(in), end; saver != end; ++saver)
        if (kill(*saver, 0) == 0) {
            ADD_FAILURE() << "display mode " << *saver << " left running by ombrix-idle";
            kill(*saver, SIGKILL);
        }
    std::filesystem::remove_all(dir);
}

// ombrix-idle with `args` and `env` (and no DISPLAY), run to its end; false
// if it does not end within ten seconds.
bool runs(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
          int& status, std::string& out, std::string& err)
{
    std::vector<std::string> command{idleProgram()};
    command.insert(command.end(), args.begin(), args.end());
    Program program(command, "", env);
    const bool done = program.waitExit(10, status);
    out = program.output();
    err = program.errors();
    return done;
}

TEST_F(OmbrixIdle, WithNoRouteItSaysWhatItLookedForAndExitsWithStatus1AndWrongArgumentsWithUsageAndStatus2)
{
    int status = 0;
    std::string out, err;
    ASSERT_TRUE(runs({"3"}, {{"WAYLAND_DISPLAY", ""}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}},
                     status, out, err));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
    for (const char* sought : {"ext_idle_notifier_v1", "org_kde_kwin_idle", "org.gnome.Mutter.IdleMonitor",
                               "MIT-SCREEN-SAVER", "WAYLAND_DISPLAY is not set", "no session bus",
                               "DISPLAY is not set"})
        EXPECT_NE(err.find(sought), std::string::npos) << "no word of " << sought << " in: " << err;

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"0"}, {"three"}, {"3", "4"}, {"--autostart"}}) {
        ASSERT_TRUE(runs(args, {}, status, out, err));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << ::testing::PrintToString(args);
        EXPECT_EQ(err.rfind("usage: ombrix-idle SECONDS\n", 0), 0u) << err;
    }
}

TEST_F(OmbrixIdle, AutostartWritesAValidEntryRunningTheInstalledProgramAndNoAutostartRemovesIt)
{
    const std::string home = scratchDirectory("idle-home");
    const std::string entry = home + "/.config/autostart/ombrix-idle.desktop";
    int status = 0;
    std::string out, err;

    ASSERT_TRUE(runs({"--autostart", "300"}, {{"HOME", home}, {"XDG_CONFIG_HOME", ""}}, status, out, err));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    EXPECT_NE(out.find("wrote " + entry), std::string::npos) << out;
    Program validate({"desktop-file-validate", entry}, "");
    ASSERT_TRUE(validate.waitExit(30, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && validate.output().empty() &&
                validate.errors().empty())
        << validate.output() << validate.errors();
    std::ifstream in(entry);
    const std::vector<std::string> lines = linesOf(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Exec=" + idleProgram() + " 300"), lines.end())
        << ::testing::PrintToString(lines);

    ASSERT_TRUE(runs({"--no-autostart"}, {{"HOME", home}, {"XDG_CONFIG_HOME", ""}}, status, out, err));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    EXPECT_NE(out.find("removed " + entry), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(entry));

    // XDG_CONFIG_HOME, where set, is where it goes.
    ASSERT_TRUE(runs({"--autostart", "60"}, {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/conf"}}, status, out, err));
    EXPECT_TRUE(std::filesystem::exists(home + "/conf/autostart/ombrix-idle.desktop")) << out << err;
    std::filesystem::remove_all(home);
}

} // namespace
