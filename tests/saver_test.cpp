// The XScreenSaver display mode on virtual X servers: in a window of the
// test's own, as the settings dialog's preview gives it one; under a real
// XScreenSaver and the screensaver daemons of MATE and Xfce, installed; how
// fast it presents frames; and how it ends.

#include "support/saver_daemon.hpp"
#include "support/session.hpp"
#include "support/xscreensaver.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string hexId(unsigned long id)
{
    std::ostringstream out;
    out << "0x" << std::hex << id;
    return out.str();
}

// A screen with a window of the test's own on it, `area` of the screen, and
// the display mode drawing in that window.
struct Preview {
    Session s;
    unsigned long parent;

    explicit Preview(const screen::Area& area, const std::vector<std::pair<std::string, std::string>>& env = {})
        : s(320, 180, {}, Session::Bare, {}), parent(screen::createWindow(s.dpy(), area))
    {
        s.area = area;
        s.start({OMBRIX_SAVER_EXE, "--window-id", hexId(parent)}, env);
    }
};

// Waits up to five seconds for a window to have this size.
bool waitSize(Display* dpy, unsigned long window, int width, int height)
{
    const double until = now() + 5;
    XWindowAttributes a{};
    while (XGetWindowAttributes(dpy, window, &a), (a.width != width || a.height != height) && now() < until)
        sleepFor(0.02);
    return a.width == width && a.height == height;
}

TEST(Preview, ShowsTheModelsPictureInTheGivenWindowFollowsItsSizeAndEndsWithIt)
{
    Preview p({40, 20, 200, 150});
    Session& s = p.s;
    ASSERT_TRUE(s.window.id) << "no window titled Ombrix Set inside the given one";
    ASSERT_TRUE(drawn(s));
    s.readyAt = now();
    EXPECT_EQ(s.window.x, 40);
    EXPECT_EQ(s.window.y, 20);
    EXPECT_EQ(s.window.width, 200);
    EXPECT_EQ(s.window.height, 150);
    liveStep(s);

    // Portrait now: the same picture at the new size, not a scaled one.
    XResizeWindow(s.dpy(), p.parent, 120, 160);
    XSync(s.dpy(), False);
    s.area = {40, 20, 120, 160};
    ASSERT_TRUE(waitSize(s.dpy(), s.window.id, 120, 160)) << "the display mode's window kept its size";
    sleepFor(0.5);
    liveStep(s);

    screen::destroyWindow(s.dpy(), p.parent);
    EXPECT_TRUE(s.endsWithStatusZero(5));
    for (const std::string& line : linesOf(s.program->errors()))
        EXPECT_EQ(line, "Setting vertical sync not supported");
}

TEST(Preview, KeysClicksAndPointerMovesNeitherEndItNorMoveThePointer)
{
    Preview p({40, 20, 200, 150});
    Session& s = p.s;
    ASSERT_TRUE(s.window.id);
    ASSERT_TRUE(drawn(s));
    s.readyAt = now();
    screen::focus(s.dpy(), s.window.id);
    for (const auto& [x, y] : {std::pair{100, 80}, {180, 150}, {41, 21}, {300, 10}, {120, 90}}) {
        screen::movePointer(s.dpy(), x, y);
        sleepFor(0.1);
    }
    for (const char* key : {"Escape", "space", "a", "Return", "q"})
        screen::tap(s.dpy(), key);
    screen::click(s.dpy(), 1);
    screen::click(s.dpy(), 3);
    sleepFor(1.0);

    EXPECT_TRUE(s.program->running()) << "ended on input";
    int x, y;
    screen::pointer(s.dpy(), x, y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 90);
    liveStep(s);  // still drawing
    kill(s.program->pid(), SIGTERM);
    EXPECT_TRUE(s.endsWithStatusZero(5));
}

// Started by hand with no window to draw in, on a desktop with a window
// manager.
TEST(ByHand, ItOpensAnOrdinaryWindowShowingTheModelsPictureThatACloseRequestEnds)
{
    Session s(320, 180, {}, Session::WithWindowManager, {OMBRIX_SAVER_EXE});
    ASSERT_TRUE(s.window.id) << "no window titled Ombrix Set";
    EXPECT_TRUE(s.window.decorated);
    EXPECT_EQ(s.window.width, 160);
    EXPECT_EQ(s.window.height, 90);
    s.area = {s.window.x, s.window.y, s.window.width, s.window.height};
    ASSERT_TRUE(drawn(s));
    s.readyAt = now();
    liveStep(s);
    screen::requestClose(s.dpy(), s.window.id);
    EXPECT_TRUE(s.endsWithStatusZero(5));
}

// SIGTERM is how XScreenSaver ends a display mode: it ends normally, with
// status 0, and its window is gone.
class OnSigterm : public ::testing::TestWithParam<bool> {};

TEST_P(OnSigterm, ItEndsWithinASecondWithStatusZeroLeavingNoWindow)
{
    const bool given = GetParam();
    Session s(320, 180, {}, Session::Bare, {});
    if (given) {
        const screen::Area area{0, 0, 320, 180};
        s.start({OMBRIX_SAVER_EXE, "--window-id", hexId(screen::createWindow(s.dpy(), area))});
    } else {
        s.start({OMBRIX_SAVER_EXE});
    }
    ASSERT_TRUE(s.window.id);
    sleepFor(1.0);
    kill(s.program->pid(), SIGTERM);
    EXPECT_TRUE(s.endsWithStatusZero(1.0));
    EXPECT_EQ(screen::findWindow(s.dpy(), "Ombrix Set", 0).id, 0u);
}

INSTANTIATE_TEST_SUITE_P(GivenAndOwnWindow, OnSigterm, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "InAGivenWindow" : "InItsOwnWindow"); });

// The frames a program presents in a run, counted by the swap counter.
long presented(const std::string& countFile)
{
    long count = -1;
    std::ifstream(countFile) >> count;
    return count;
}

// On a small screen, where the driver takes several frames a step, the
// display mode presents at most one frame a step, so at most about 60 a
// second.
TEST(FrameRate, AtMostOneFrameAStep)
{
    const std::string countFile = "/tmp/ombrix-swaps-" + std::to_string(getpid());
    Preview p({0, 0, 160, 90}, {{"LD_PRELOAD", OMBRIX_SWAP_COUNTER}, {"OMBRIX_SWAP_COUNT", countFile}});
    ASSERT_TRUE(p.s.window.id);
    sleepFor(3.0);
    kill(p.s.program->pid(), SIGTERM);
    const double seconds = now() - p.s.started;
    ASSERT_TRUE(p.s.endsWithStatusZero(5));
    const long frames = presented(countFile);
    std::filesystem::remove(countFile);

    // No more frames than steps of 16666 microseconds since it started; and
    // the count is real: well above none.
    EXPECT_LE(frames, seconds * 60.0024 + 1);
    EXPECT_GT(frames, 30);
    ::testing::Test::RecordProperty("framesPerSecond", std::to_string(frames / seconds));
}

// The installed display mode under XScreenSaver 6, which runs as nobody.
class UnderXScreenSaver : public ::testing::Test {
protected:
    // On one 320x180 screen, or on two monitors when given.
    explicit UnderXScreenSaver(const TwoMonitors* monitors = nullptr)
        : s_(monitors ? Session(*monitors, {}, {}) : Session(320, 180, {}, Session::Bare, {}))
    {
    }

    static void SetUpTestSuite()
    {
        prefix_ = scratchDirectory("prefix");
        ASSERT_TRUE(cmakeInstall({OMBRIX_BUILD_DIR, "--prefix", prefix_, "--component", "xscreensaver"}));
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(prefix_); }

    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "starting XScreenSaver as nobody takes root";
        exe_ = prefix_ + "/" + OMBRIX_SAVER_INSTALLED;
        ASSERT_TRUE(std::filesystem::exists(exe_)) << exe_;
        xscreensaver_ = std::make_unique<XScreenSaver>(s_.server, "GL: " + exe_ + " --root");
    }

    // Activates XScreenSaver and finds the display mode's window and process.
    pid_t activate()
    {
        s_.started = now();
        EXPECT_TRUE(xscreensaver_->command("-activate"));
        s_.window = screen::findWindow(s_.dpy(), "Ombrix Set", 30);
        return XScreenSaver::process(exe_, 5);
    }

    // Every line XScreenSaver logged about the display mode's process: that
    // it started it, and that it ended it; nothing about how it ended.
    void expectNothingAbnormalLogged(pid_t pid)
    {
        const std::string log = xscreensaver_->log();
        const std::string about = "pid " + std::to_string(pid);
        int lines = 0;
        for (const std::string& line : linesOf(log)) {
            const std::size_t at = line.find(about);
            if (at == std::string::npos || std::isdigit(static_cast<unsigned char>(line[at + about.size()])))
                continue;
            ++lines;
            EXPECT_TRUE(line.find("forked") != std::string::npos || line.find("killing") != std::string::npos)
                << line;
        }
        EXPECT_EQ(lines, 2) << log;
    }

    static std::string prefix_;
    std::string exe_;
    Session s_;
    std::unique_ptr<XScreenSaver> xscreensaver_;
};

std::string UnderXScreenSaver::prefix_;

TEST_F(UnderXScreenSaver, ActivateShowsTheModelsPictureAndDeactivateEndsItWithStatusZero)
{
    const pid_t pid = activate();
    ASSERT_TRUE(s_.window.id) << "no window titled Ombrix Set:\n" << xscreensaver_->log();
    ASSERT_TRUE(drawn(s_));
    s_.readyAt = now();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(s_.window.x, 0);
    EXPECT_EQ(s_.window.y, 0);
    EXPECT_EQ(s_.window.width, 320);
    EXPECT_EQ(s_.window.height, 180);
    liveStep(s_);

    ASSERT_TRUE(xscreensaver_->command("-deactivate"));
    int status = 0;
    ASSERT_TRUE(XScreenSaver::waitEnded(pid, 5, status))
        << "not ended 5 s after -deactivate, or ended before it:\n" << xscreensaver_->log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(screen::findWindow(s_.dpy(), "Ombrix Set", 0).id, 0u);
    expectNothingAbnormalLogged(pid);
}

// Input while it runs is XScreenSaver's: XScreenSaver takes it and ends the
// display mode, which neither crashes nor ends by itself first.
TEST_F(UnderXScreenSaver, InputEndsItThroughXScreenSaverWithStatusZero)
{
    const pid_t pid = activate();
    ASSERT_TRUE(s_.window.id) << xscreensaver_->log();
    ASSERT_TRUE(drawn(s_));
    ASSERT_GT(pid, 0);
    // XScreenSaver pays no heed to input in the first moments after it
    // blanks the screen: keys and moves go on until it ends the display mode.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 20 && !ended; ++i) {
        screen::movePointer(s_.dpy(), 100 + 10 * i, 60 + 5 * i);
        screen::tap(s_.dpy(), i % 2 ? "a" : "Escape");
        ended = XScreenSaver::waitEnded(pid, 0.5, status);
    }
    ASSERT_TRUE(ended) << "not ended after 10 s of input, or ended before it:\n" << xscreensaver_->log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    expectNothingAbnormalLogged(pid);
}

// The display mode under the screensaver daemons of MATE and Xfce, installed
// as the package installs it (prefix /usr, into a scratch DESTDIR) and chosen
// by its theme id in the daemon's own settings. The daemon finds the theme
// through its menu of desktop entries and runs the entry's command.
class UnderDesktopDaemon : public ::testing::TestWithParam<SaverDaemon::Kind> {
protected:
    static void SetUpTestSuite()
    {
        destdir_ = scratchDirectory("destdir");
        ASSERT_TRUE(cmakeInstall({OMBRIX_BUILD_DIR, "--prefix", "/usr", "--component", "xscreensaver"},
                                 {{"DESTDIR", destdir_}}));
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(destdir_); }

    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "laying the installed tree over /usr/libexec/xscreensaver takes root";
        daemon_ = std::make_unique<SaverDaemon>(s_.server, GetParam(), destdir_ + "/usr", "screensavers-ombrix-saver");
    }

    // Activates the daemon and finds the display mode's window and process.
    pid_t activate()
    {
        s_.started = now();
        EXPECT_TRUE(daemon_->command("--activate"));
        s_.window = screen::findWindow(s_.dpy(), "Ombrix Set", 30);
        return daemon_->child(exe_, 5);
    }

    static inline std::string destdir_;
    const std::string exe_ = "/usr/" OMBRIX_SAVER_INSTALLED;
    Session s_{320, 180, {}, Session::Bare, {}};
    std::unique_ptr<SaverDaemon> daemon_;
};

TEST_P(UnderDesktopDaemon, ActivateRunsTheSelectedThemeShowingTheModelsPictureAndDeactivateEndsItWithStatusZero)
{
    const pid_t pid = activate();
    ASSERT_TRUE(s_.window.id) << "no window titled Ombrix Set:\n" << daemon_->log();
    ASSERT_TRUE(drawn(s_));
    s_.readyAt = now();
    ASSERT_GT(pid, 0) << "the daemon runs no " << exe_;
    // The theme the daemon found through its menu, by its id: the entry's.
    EXPECT_NE(daemon_->log().find("Setting command for job: '" + exe_ + " --root"), std::string::npos)
        << daemon_->log();
    EXPECT_EQ(s_.window.x, 0);
    EXPECT_EQ(s_.window.y, 0);
    EXPECT_EQ(s_.window.width, 320);
    EXPECT_EQ(s_.window.height, 180);
    liveStep(s_);

    ASSERT_TRUE(daemon_->command("--deactivate"));
    std::string why;
    EXPECT_TRUE(daemon_->endedWithStatusZero(pid, 10, why)) << why << ":\n" << daemon_->log();
    EXPECT_EQ(screen::findWindow(s_.dpy(), "Ombrix Set", 0).id, 0u);
}

TEST_P(UnderDesktopDaemon, PointerInputEndsItThroughTheDaemonWithStatusZero)
{
    const pid_t pid = activate();
    ASSERT_TRUE(s_.window.id) << daemon_->log();
    ASSERT_TRUE(drawn(s_));
    ASSERT_GT(pid, 0);
    std::string why = "still running";
    bool ended = false;
    for (int i = 0; i < 20 && !ended && why == "still running"; ++i) {
        screen::movePointer(s_.dpy(), 100 + 10 * i, 60 + 5 * i);
        ended = daemon_->endedWithStatusZero(pid, 0.5, why);
    }
    EXPECT_TRUE(ended) << why << " after 10 s of pointer moves:\n" << daemon_->log();
}

#ifdef OMBRIX_XFCE_SCREENSAVER
const auto daemons = ::testing::Values(SaverDaemon::Mate, SaverDaemon::Xfce);
#else
const auto daemons = ::testing::Values(SaverDaemon::Mate);
#endif

INSTANTIATE_TEST_SUITE_P(Daemons, UnderDesktopDaemon, daemons,
                         [](const auto& info) {
                             return std::string(info.param == SaverDaemon::Mate ? "MateScreensaver"
                                                                                 : "Xfce4Screensaver");
                         });

// XScreenSaver runs a display mode on each monitor, in a window of its own
// there: each draws the model's picture at its monitor's size.
class UnderXScreenSaverOnTwoMonitors : public UnderXScreenSaver {
protected:
    static constexpr TwoMonitors kMonitors{TwoMonitors::SecondRight};
    UnderXScreenSaverOnTwoMonitors() : UnderXScreenSaver(&kMonitors) {}
};

TEST_F(UnderXScreenSaverOnTwoMonitors, RunsOneDisplayModePerMonitorEachShowingTheModelsPictureForItsSize)
{
    ASSERT_GT(activate(), 0) << xscreensaver_->log();
    std::vector<pid_t> pids;
    const double until = now() + 10;
    while ((pids = processesOf(exe_)).size() < 2 && now() < until)
        sleepFor(0.1);
    EXPECT_EQ(pids.size(), 2u) << xscreensaver_->log();
    // Each display mode's clock has started once both have drawn.
    for (const screen::Area& monitor : {kMonitors.primary(), kMonitors.second()}) {
        s_.area = monitor;
        ASSERT_TRUE(drawn(s_)) << "nothing drawn at " << monitor.x << "," << monitor.y;
    }
    s_.readyAt = now();
    for (const screen::Area& monitor : {kMonitors.primary(), kMonitors.second()}) {
        s_.area = monitor;
        liveStep(s_);
    }
    ASSERT_TRUE(xscreensaver_->command("-deactivate"));
    for (const pid_t pid : pids) {
        int status = 0;
        ASSERT_TRUE(XScreenSaver::waitEnded(pid, 5, status)) << xscreensaver_->log();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    }
}

} // namespace
