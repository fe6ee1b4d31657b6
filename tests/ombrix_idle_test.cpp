// ombrix-idle, installed into a scratch prefix with the program it starts:
// on each desktop, with real input (XTest on Xvfb; through the compositor on
// sway, mutter and kwin, each started once for the whole scenario), it
// starts one Ombrix Set per idle period; and what it does with no desktop,
// wrong arguments and its autostart entry.

#include "support/desktop.hpp"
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
#include <iostream>
#include <memory>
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

// The Ombrix Set processes running now, started from the installed tree.
std::vector<pid_t> ombrixes()
{
    return processesOf(prefix + "/bin/ombrix");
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
    // The pointer moved `dx` pixels to the right.
    virtual void moveBy(int dx) = 0;
    // A press and release of Escape.
    virtual void escape() = 0;
    // Ombrix Set's window `window` is up, ready for input.
    virtual bool ready(unsigned long window) const = 0;
};

// Xvfb, with no session bus and no Wayland display: ombrix-idle takes
// MIT-SCREEN-SAVER. Ombrix Set moves the pointer to the corner, and takes
// that as its reference.
struct OnXvfb : Seat {
    XServer server{320, 180};

    std::string display() const override { return server.display(); }
    Display* dpy() const override { return server.connection(); }
    std::vector<std::pair<std::string, std::string>> environment() const override
    {
        return {{"WAYLAND_DISPLAY", ""}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    }
    void moveBy(int dx) override
    {
        int x = 0, y = 0;
        screen::pointer(dpy(), x, y);
        screen::movePointer(dpy(), x + dx, y);
    }
    void escape() override { screen::tap(dpy(), "Escape"); }
    bool ready(unsigned long) const override { return screen::waitPointerAt(dpy(), 0, 0, 10); }
};

// A Wayland desktop. Ombrix Set, under Xwayland, takes as its reference
// the first place of the pointer that the compositor reports to it: on mutter
// and kwin that comes with the pointer's first move after the window is up.
struct OnDesktop : Seat {
    std::unique_ptr<Desktop> desktop;
    int x = 160, y = 90;

    explicit OnDesktop(const std::string& compositor) : OnDesktop(startDesktop(compositor, 320, 180)) {}
    explicit OnDesktop(std::unique_ptr<Desktop> d) : desktop(std::move(d))
    {
        desktop->placePointer(x, y);
        desktop->sync();
    }
    std::string display() const override { return desktop->display(); }
    Display* dpy() const override { return desktop->connection(); }
    std::vector<std::pair<std::string, std::string>> environment() const override
    {
        return desktop->sessionEnvironment();
    }
    void moveBy(int dx) override
    {
        x += dx;
        desktop->movePointer(x, y);
        desktop->sync();
    }
    void escape() override
    {
        desktop->tap(XK_Escape);
        desktop->sync();
    }
    // The compositor, as Xwayland's window manager, gives the X focus to the
    // window it shows with the keyboard focus; and the program draws in it,
    // so it has moved the pointer to the corner, as Xwayland lets it: its
    // picture, as Xwayland holds it, changes from one look to the next. What
    // a new window holds before the program's first frame need not be one
    // colour, but it stands still.
    bool ready(unsigned long window) const override
    {
        const double until = now() + 30;
        std::vector<std::uint8_t> before;
        while (now() < until) {
            const std::vector<std::uint8_t> picture = pictureOf(window);
            if (focused(window) && !picture.empty() && !before.empty() && picture != before)
                return true;
            before = picture;
            sleepFor(0.1);
        }
        return false;
    }
    bool focused(unsigned long window) const
    {
        Window focus = 0;
        int revert;
        XGetInputFocus(dpy(), &focus, &revert);
        return focus == window;
    }
    std::vector<std::uint8_t> pictureOf(unsigned long window) const
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy(), window, &attributes))
            return {};
        return screen::captureWindow(dpy(), window, attributes.width, attributes.height);
    }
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

    // Ends the Ombrix Sets that a failed case left running.
    void TearDown() override
    {
        for (pid_t pid : ombrixes())
            kill(pid, SIGTERM);
    }

    static constexpr int timeout = 3;

    // Waits up to half a minute for exactly one Ombrix Set, with its window
    // up and ready for input; its process id, or -1.
    static pid_t started(const Seat& seat)
    {
        const double until = now() + 30;
        while (ombrixes().size() != 1 && now() < until)
            sleepFor(0.05);
        const screen::WindowInfo window = screen::findWindow(seat.dpy(), "Ombrix Set", 30);
        return ombrixes().size() == 1 && window.id && seat.ready(window.id) && ombrixes().size() == 1
                   ? ombrixes().front()
                   : -1;
    }

    // Waits up to ten seconds for no Ombrix Set.
    static bool ended()
    {
        const double until = now() + 10;
        while (!ombrixes().empty() && now() < until)
            sleepFor(0.05);
        return ombrixes().empty();
    }

    // A 4-pixel move that the X server reports. kwin 5.27 under load once
    // handed Xwayland no report of the first one after the window was up
    // (it still reported the place the program moved the pointer to when
    // the 40-pixel move came, 3 s later), so that the program learnt its
    // reference from the 40-pixel move, as its rules say. Nudged again, the
    // other way, as a user whose nudge went unseen would.
    static bool nudgeSeen(Seat& seat)
    {
        int x0, y0;
        screen::pointer(seat.dpy(), x0, y0);
        for (int attempt = 0; attempt < 5; ++attempt) {
            seat.moveBy(attempt % 2 ? -4 : 4);
            if (screen::waitPointerAwayFrom(seat.dpy(), x0, y0, 2))
                return true;
        }
        return false;
    }

    // The whole scenario on one desktop, with ombrix-idle started once:
    // exactly one Ombrix Set after the timeout; a notification while it runs
    // (input too small to end it, then the timeout again) starts no second; a
    // 40-pixel move ends it; none before the next idle period, exactly one
    // after it; SIGTERM ends ombrix-idle with status 0, leaving the Ombrix
    // Set it started to the user's input (Escape).
    static void startsOneOmbrixSetPerIdlePeriod(Seat& seat, const std::vector<std::string>& routes)
    {
        ASSERT_TRUE(ombrixes().empty());
        Program idle({idleProgram(), std::to_string(timeout)}, seat.display(), seat.environment());
        seat.moveBy(40);
        const double active = now();

        while (now() < active + timeout - 1) {
            ASSERT_TRUE(ombrixes().empty()) << "started " << now() - active << " s after input";
            sleepFor(0.05);
        }
        const pid_t first = started(seat);
        ASSERT_GT(first, 0) << "not exactly one Ombrix Set after the timeout"
                            << (idle.running() ? "" : ", and ombrix-idle has ended") << ": " << idle.output()
                            << idle.errors();
        std::cout << idle.output();
        EXPECT_TRUE(std::any_of(routes.begin(), routes.end(),
                                [&](const std::string& r) { return idle.output().find(r) != std::string::npos; }))
            << "not the route expected here: " << idle.output();
        EXPECT_EQ(count(idle.output(), "starting Ombrix Set"), 1u) << idle.output();

        // A 4-pixel move: input that leaves Ombrix Set running (and gives it
        // its reference where it learns it from the pointer's moves).
        ASSERT_TRUE(nudgeSeen(seat)) << "no 4-pixel move reached the X server";
        const double until = now() + timeout + 20;
        while (count(idle.output(), "while Ombrix Set runs: none started") == 0 && now() < until)
            sleepFor(0.05);
        EXPECT_EQ(count(idle.output(), "while Ombrix Set runs: none started"), 1u)
            << "no idle period while Ombrix Set runs: " << idle.output();
        EXPECT_EQ(ombrixes(), std::vector<pid_t>{first}) << "not the one Ombrix Set";

        seat.moveBy(40);
        ASSERT_TRUE(ended()) << "not ended by a 40-pixel move";
        const double end = now();
        while (now() < end + timeout - 1) {
            ASSERT_TRUE(ombrixes().empty()) << "started again " << now() - end << " s after the input that ended it";
            sleepFor(0.05);
        }
        const pid_t second = started(seat);
        ASSERT_GT(second, 0) << "not exactly one Ombrix Set after the next idle period: " << idle.output();
        EXPECT_EQ(count(idle.output(), "starting Ombrix Set"), 2u) << idle.output();

        kill(idle.pid(), SIGTERM);
        int status = 0;
        ASSERT_TRUE(idle.waitExit(10, status)) << "SIGTERM did not end it";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        EXPECT_TRUE(processesOf(idleProgram()).empty());
        EXPECT_EQ(ombrixes(), std::vector<pid_t>{second}) << "the Ombrix Set it started did not go on";
        seat.escape();
        EXPECT_TRUE(ended()) << "not ended by Escape";
        // Ombrix Set writes to the same standard error.
        EXPECT_EQ(idle.errors().find("ombrix-idle:"), std::string::npos)
            << "a complaint, such as an Ombrix Set that ended with a non-zero status: " << idle.errors();
    }
};

TEST_F(OmbrixIdle, OnXvfbMitScreenSaverStartsOneOmbrixSetPerIdlePeriod)
{
    OnXvfb seat;
    startsOneOmbrixSetPerIdlePeriod(seat, {"MIT-SCREEN-SAVER"});
}

// sway 1.7 offers only org_kde_kwin_idle, 1.10 ext_idle_notifier_v1 too.
TEST_F(OmbrixIdle, OnSwayAWaylandIdleProtocolStartsOneOmbrixSetPerIdlePeriod)
{
    OnDesktop seat("sway");
    startsOneOmbrixSetPerIdlePeriod(seat, {"ext_idle_notifier_v1", "org_kde_kwin_idle"});
}

TEST_F(OmbrixIdle, OnMutterItsIdleMonitorStartsOneOmbrixSetPerIdlePeriod)
{
    OnDesktop seat("mutter");
    startsOneOmbrixSetPerIdlePeriod(seat, {"org.gnome.Mutter.IdleMonitor", "ext_idle_notifier_v1"});
}

TEST_F(OmbrixIdle, OnKwinExtIdleNotifierStartsOneOmbrixSetPerIdlePeriod)
{
    OnDesktop seat("kwin");
    startsOneOmbrixSetPerIdlePeriod(seat, {"ext_idle_notifier_v1"});
}

// sway keeps the desktop from idling while a window of the test's own is
// open, by its `inhibit_idle open`: the same inhibition as a client's
// zwp_idle_inhibitor, which sway's idle protocols respect.
TEST_F(OmbrixIdle, OnSwayAnIdleInhibitorKeepsItFromStartingAndOnceItEndsOneStarts)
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
    seat.moveBy(40);
    const double active = now();
    while (now() < active + 2 * timeout + 2) {
        ASSERT_TRUE(ombrixes().empty()) << "started while idleness is inhibited: " << idle.output();
        sleepFor(0.05);
    }
    EXPECT_EQ(count(idle.output(), "idle for"), 0u) << idle.output();

    screen::destroyWindow(seat.dpy(), window);
    ASSERT_GT(started(seat), 0) << "not exactly one Ombrix Set once the inhibitor ended: " << idle.output();
    EXPECT_EQ(count(idle.output(), "starting Ombrix Set"), 1u) << idle.output();
    seat.escape();
    EXPECT_TRUE(ended()) << "not ended by Escape";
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
