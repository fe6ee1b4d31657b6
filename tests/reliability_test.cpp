// The real executable survives what a long-lived screen program meets: storms
// of input, being stopped for seconds, running for a long time at a high frame
// rate, a window manager or none, and no display at all.

#include "model.hpp"
#include "support/session.hpp"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <memory>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

void expectQuietLog(const Session& s)
{
    for (const std::string& line : linesOf(s.program->errors()))
        EXPECT_EQ(line, "Setting vertical sync not supported");
}

TEST(EventStorm, HundredsOfHarmlessEventsLeaveItDrawingAndEscapeStillEndsIt)
{
    Session s(64, 48);
    ASSERT_TRUE(s.ready());
    sleepFor(0.5);

    // 100 rounds of a key tap, a button click and a pointer move inside the
    // box: 500 events, sent as fast as the server takes them.
    const char* const keys[] = {"a", "z", "space", "Return", "Tab", "Left", "Shift_L", "F1", "BackSpace", "1"};
    int events = 0;
    for (int i = 0; i < 100; ++i) {
        screen::tap(s.dpy(), keys[i % 10]);
        screen::click(s.dpy(), unsigned(1 + i % 5));  // left, middle, right, wheel up and down
        screen::movePointer(s.dpy(), i * 7 % 16, i * 11 % 16);
        events += 5;
    }
    RecordProperty("events", events);
    sleepFor(1.0);
    ASSERT_TRUE(s.program->running()) << "ended by harmless input";

    const auto before = s.capture();
    sleepFor(1.0);
    EXPECT_NE(before, s.capture()) << "the picture stopped moving";
    liveStep(s);

    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero(5));
    expectQuietLog(s);
}

TEST(Stall, AfterSecondsStoppedTheFirstNewFrameShowsTheStepRealTimeReachedAndEscapeStillEndsIt)
{
    Session s(64, 48);
    ASSERT_TRUE(s.ready());
    sleepFor(1.0);

    const double stall = 6.0;
    ASSERT_EQ(kill(s.program->pid(), SIGSTOP), 0);
    const double stoppedAt = now();
    sleepFor(stall);
    // Stopped, the program presents nothing: this is the last frame before.
    const auto frozen = s.capture();
    const long before = matchedStep(s, frozen, stoppedAt);
    ASSERT_EQ(kill(s.program->pid(), SIGCONT), 0);
    const double resumedAt = now();

    // The frame being drawn when the signal came is presented first on
    // resuming, and it may already show the next step: it still belongs to
    // the time before the stall, so wait for one that is not near `before`.
    const auto drawnBeforeTheStall = [&](const std::vector<std::uint8_t>& shot, double shotAt) {
        const long latest = long((shotAt - s.started) * 60.1) + 1;
        return model::nearestStep(shot, s.server.width(), s.server.height(), before, latest, 1) <= before + 3;
    };
    std::vector<std::uint8_t> shot = frozen;
    double shotAt = resumedAt;
    int framesFromBefore = 0;
    while (shot == frozen || drawnBeforeTheStall(shot, shotAt)) {
        ASSERT_LT(shotAt, resumedAt + 10) << "no new frame after the stall";
        framesFromBefore += shot != frozen;
        shot = s.capture();
        shotAt = now();
    }
    RecordProperty("framesFromBeforeTheStall", framesFromBefore);
    const long after = matchedStep(s, shot, shotAt);

    // The whole stall is owed at the first frame after it, not paid back a
    // little per frame; the slack is for a loaded machine and look-alike
    // neighbouring steps.
    RecordProperty("stepsAcrossStall", int(after - before));
    EXPECT_GE(after - before, long(0.9 * (resumedAt - stoppedAt) * 60.0) - 10);
    EXPECT_LE(after - before, long(1.1 * (shotAt - stoppedAt + 0.5) * 60.0) + 10);

    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero(5));
    expectQuietLog(s);
}

long median(std::vector<long> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST(LongRun, AMinuteOfFastFramesOnASmallScreenKeepsMemoryFlatAndThePictureRight)
{
    // About a thousand frames a second here under Mesa's software driver.
    Session s(64, 48);
    ASSERT_TRUE(s.ready());
    sleepFor(10.0);  // warm-up: driver caches, shader compilation, buffers

    // Resident memory every 2 s for 50 s more.
    std::vector<long> samples;
    for (int i = 0; i < 26; ++i) {
        if (i)
            sleepFor(2.0);
        const long kib = s.program->memoryKiB("VmRSS");
        ASSERT_GT(kib, 0) << "the program is gone";
        samples.push_back(kib);
    }
    std::string listed;
    for (long kib : samples)
        listed += std::to_string(kib) + " ";
    RecordProperty("residentKiB", listed);

    // At hundreds of frames a second, a leak of even a dozen bytes a frame
    // adds a megabyte over these 50 s, half of it over the second half;
    // noise stays far below that. The driver may still take a megabyte once
    // after the warm-up (forky's Mesa, under load, 16 s in, then no more),
    // so the growth is judged over the second half of the samples.
    const long middle = median({samples.begin() + 10, samples.begin() + 15});
    const long late = median({samples.end() - 5, samples.end()});
    EXPECT_LT(late - middle, 512) << "resident KiB after warm-up: " << listed;

    liveStep(s);
    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero(5));
    expectQuietLog(s);
}

// How a desktop asks the program to close: through the window manager where
// there is one, directly with WM_DELETE_WINDOW where there is none.
struct Desktop {
    const char* name;
    Session::Desktop desktop;
    void (*close)(const Session&);
};

std::ostream& operator<<(std::ostream& out, const Desktop& d)
{
    return out << d.name;
}

class OnADesktop : public ::testing::TestWithParam<Desktop> {};

TEST_P(OnADesktop, TheWindowCoversTheScreenAndACloseRequestEndsItWithStatusZero)
{
    Session s(320, 180, {}, GetParam().desktop);
    ASSERT_TRUE(s.window.id) << "no window titled Ombrix Set";
    // A window manager places the window after it is mapped.
    screen::WindowInfo w = s.window;
    for (const double until = now() + 10; (w.x || w.y || w.width != 320 || w.height != 180) && now() < until;) {
        sleepFor(0.1);
        w = screen::findWindow(s.dpy(), "Ombrix Set", 5);
    }
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 0);
    EXPECT_EQ(w.width, 320);
    EXPECT_EQ(w.height, 180);

    ASSERT_TRUE(s.ready());
    sleepFor(0.5);
    GetParam().close(s);
    EXPECT_TRUE(s.endsWithStatusZero());
}

INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutWindowManager, OnADesktop,
    ::testing::Values(
        Desktop{"NoWindowManager", Session::Bare,
                [](const Session& s) { screen::requestClose(s.dpy(), s.window.id); }},
        Desktop{"Fluxbox", Session::WithWindowManager,
                [](const Session& s) {
                    const std::string command = "DISPLAY=" + s.server.display() + " wmctrl -c 'Ombrix Set'";
                    EXPECT_EQ(std::system(command.c_str()), 0) << command;
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// A window manager that shows a new window framed first, its client area 19
// pixels down under a title bar, and full screen a moment later, as fluxbox
// does at times: played here by the test, which holds the window there for
// two seconds. The program, which moved the pointer to the corner, must not
// take the window's move for a movement of the pointer; only a real one ends
// it. Read relative to the window, the corner was 19 pixels above it, and
// the program ended by itself once the window was full screen.
TEST(FramedFirst, TheWindowShownLowerBeforeFullScreenIsNotTakenForAMovement)
{
    Session s(320, 180, {}, Session::Bare, {});
    Display* wm = XOpenDisplay(s.server.display().c_str());
    ASSERT_TRUE(wm);
    const Window root = DefaultRootWindow(wm);
    XSelectInput(wm, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // Announced as the Extended Window Manager Hints ask, so that SFML gives
    // it the window to manage.
    const Window check = XCreateSimpleWindow(wm, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom supportingCheck = XInternAtom(wm, "_NET_SUPPORTING_WM_CHECK", False);
    for (const Window w : {root, check})
        XChangeProperty(wm, w, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    // SFML asks for what it finds supported by atoms that must exist already,
    // as a window manager's own use makes them.
    std::vector<Atom> supported;
    for (const char* name : {"_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_ACTIVE_WINDOW", "_NET_WM_NAME",
                             "_NET_WM_PID", "_NET_WM_PING", "_NET_WM_ICON", "_NET_WM_BYPASS_COMPOSITOR",
                             "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_MOTIF_WM_HINTS",
                             "UTF8_STRING", "WM_DELETE_WINDOW", "WM_PROTOCOLS"})
        supported.push_back(XInternAtom(wm, name, False));
    XChangeProperty(wm, root, XInternAtom(wm, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported.data()), int(supported.size()));
    XSync(wm, False);
    s.started = now();
    s.program = std::make_unique<Program>(std::vector<std::string>{OMBRIX_EXE}, s.server.display());

    // Takes the window manager's requests for `seconds`: the window mapped
    // 19 pixels down and kept there while `held`, else as asked.
    Window window = 0;
    const auto manage = [&](double seconds, bool held) {
        for (const double until = now() + seconds; now() < until;) {
            while (XPending(wm)) {
                XEvent e;
                XNextEvent(wm, &e);
                if (e.type == MapRequest) {
                    window = e.xmaprequest.window;
                    XMoveWindow(wm, window, 0, 19);
                    XMapWindow(wm, window);
                } else if (e.type == ConfigureRequest) {
                    XWindowChanges c{};
                    c.x = held ? 0 : e.xconfigurerequest.x;
                    c.y = held ? 19 : e.xconfigurerequest.y;
                    c.width = e.xconfigurerequest.width;
                    c.height = e.xconfigurerequest.height;
                    XConfigureWindow(wm, e.xconfigurerequest.window,
                                     unsigned(e.xconfigurerequest.value_mask) | CWX | CWY, &c);
                }
            }
            XSync(wm, False);
            sleepFor(0.01);
        }
    };
    for (const double until = now() + 30; !window && now() < until;)
        manage(0.1, true);
    ASSERT_TRUE(window) << "the program mapped no window" << (s.program->running() ? "" : ", and has ended") << ": " << s.program->errors();
    manage(2, true);
    XMoveResizeWindow(wm, window, 0, 0, 320, 180);
    XSetInputFocus(wm, window, RevertToPointerRoot, CurrentTime);
    manage(3, false);
    ASSERT_TRUE(s.program->running()) << "ended by itself once full screen";

    int x = 0, y = 0;
    screen::pointer(s.dpy(), x, y);
    screen::movePointer(s.dpy(), x + 16, y);
    manage(0.5, false);
    EXPECT_TRUE(s.endsWithStatusZero());
    XCloseDisplay(wm);
}

TEST(NoDisplay, SaysItCannotOpenTheDisplayAndAbortsInsteadOfHangingOrExitingZero)
{
    // The abort would otherwise leave a core file wherever the test runs.
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &core);

    Program program({OMBRIX_EXE}, "");
    int status = 0;
    ASSERT_TRUE(program.waitExit(20, status)) << "still running without a display";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT)
        << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                              : "signal " + std::to_string(WTERMSIG(status)));
    EXPECT_NE(program.errors().find("Failed to open X11 display"), std::string::npos) << program.errors();
}

} // namespace
