// The real executable on a Wayland desktop: sway, with Xwayland for X
// programs, real input through the compositor and its screenshots. Xwayland
// only pretends to move the pointer to the corner; wherever the pointer rests
// when the program starts, only the user's input ends it. And the installed
// helper that swayidle runs to start it when the desktop is idle.

#include "support/session.hpp"
#include "support/sway.hpp"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Where the pointer rests before the program starts.
struct Rest {
    const char* name;
    int x, y;
};

std::ostream& operator<<(std::ostream& out, const Rest& r)
{
    return out << r.name;
}

// Whether the compositor gives the window titled "Ombrix Set" the keyboard
// focus.
bool focusedWindow(const Sway& desktop)
{
    try {
        desktop.command("[title=\"^Ombrix Set$\" con_id=__focused__] nop");
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The program under test, started on the desktop with the pointer at rest.
struct OnDesktop : ProgramOnScreen {
    Sway& desktop;
    const Rest rest;
    std::unique_ptr<Program> program;
    screen::WindowInfo window;

    OnDesktop(Sway& d, const Rest& r) : desktop(d), rest(r)
    {
        desktop.input().movePointer(rest.x, rest.y);
        desktop.input().sync();
        started = now();
        program = std::make_unique<Program>(std::vector<std::string>{OMBRIX_EXE}, desktop.display());
        window = screen::findWindow(desktop.connection(), "Ombrix Set", 30);
    }

    // The window is up, the compositor shows it with the keyboard focus, and
    // the program draws, so it has moved the pointer and taken its reference.
    ::testing::AssertionResult ready() const
    {
        if (!window.id)
            return ::testing::AssertionFailure() << "no window titled Ombrix Set";
        const double until = now() + 30;
        for (;;) {
            if (!program->running())
                return ::testing::AssertionFailure() << "ended by itself, with no input";
            if (focused() && drawn(capture()))
                break;
            if (now() > until)
                return ::testing::AssertionFailure() << "not shown with the focus, or nothing drawn";
            sleepFor(0.1);
        }
        readyAt = now();
        return ::testing::AssertionSuccess();
    }

    bool focused() const { return focusedWindow(desktop); }

    // Not one colour, away from where the compositor may draw the pointer.
    bool drawn(const std::vector<std::uint8_t>& shot) const
    {
        const std::uint8_t* first = nullptr;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                if (x >= rest.x - 4 && x < rest.x + 64 && y >= rest.y - 4 && y < rest.y + 64)
                    continue;
                const std::uint8_t* p = &shot[(std::size_t(y) * width() + x) * 3];
                if (!first)
                    first = p;
                else if (!std::equal(p, p + 3, first))
                    return true;
            }
        return false;
    }

    int width() const override { return desktop.width(); }
    int height() const override { return desktop.height(); }

    // The compositor may read the window's pixels while Xwayland writes them,
    // so that a shot shows parts of two frames. Shots are taken with the
    // program stopped, until two in a row agree: then Xwayland has written
    // the last frame whole and the compositor shows it.
    std::vector<std::uint8_t> capture() const override
    {
        const bool running = program->running();  // else its process id may be another's by now
        if (running)
            kill(program->pid(), SIGSTOP);
        std::vector<std::uint8_t> shot = desktop.capture(), again;
        for (int attempt = 0; attempt < 20 && (again = desktop.capture()) != shot; ++attempt)
            shot = again;
        if (running)
            kill(program->pid(), SIGCONT);
        return shot;
    }
};

class OnWayland : public ::testing::TestWithParam<Rest> {
protected:
    // One desktop for all the cases: each starts the program anew, with the
    // pointer put where it rests.
    static void SetUpTestSuite()
    {
        try {
            desktop = std::make_unique<Sway>(480, 270);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    static void TearDownTestSuite() { desktop.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(desktop) << "no Wayland desktop: " << failure;
        ASSERT_TRUE(desktop->running()) << "the Wayland desktop has gone";
    }

    static inline std::unique_ptr<Sway> desktop;
    static inline std::string failure;
};

TEST_P(OnWayland, KeepsRunningWithoutInputShowingTheModelsPictureAndEscapeEndsIt)
{
    OnDesktop p(*desktop, GetParam());
    ASSERT_TRUE(p.ready());
    sleepFor(3.0);
    ASSERT_TRUE(p.program->running()) << "ended by itself, with no input";
    liveStep(p);
    EXPECT_TRUE(p.program->running()) << "ended by itself, with no input";

    desktop->input().tap(XK_Escape);
    EXPECT_TRUE(endsWithStatusZero(*p.program));
}

TEST_P(OnWayland, AJiggleOfAFewPixelsLeavesItRunningAndA40PixelMoveEndsIt)
{
    const Rest& rest = GetParam();
    OnDesktop p(*desktop, rest);
    ASSERT_TRUE(p.ready());
    const int jiggle[][2] = {{3, 0}, {3, 3}, {0, 3}, {-3, 2}, {2, -3}, {2, 2}};
    for (const auto& d : jiggle)
        desktop->input().movePointer(std::max(0, rest.x + d[0]), std::max(0, rest.y + d[1]));
    desktop->input().sync();
    sleepFor(1.0);
    ASSERT_TRUE(p.program->running()) << "ended by a jiggle";

    const int direction = rest.x + 40 < desktop->width() ? 1 : -1;
    desktop->input().movePointer(rest.x + direction * 40, rest.y);
    desktop->input().sync();
    EXPECT_TRUE(endsWithStatusZero(*p.program, 5));
}

TEST_P(OnWayland, TheCompositorsCloseRequestEndsIt)
{
    OnDesktop p(*desktop, GetParam());
    ASSERT_TRUE(p.ready());
    // What sway's close shortcut does: close the window with the focus.
    desktop->command("kill");
    EXPECT_TRUE(endsWithStatusZero(*p.program));
}

TEST_P(OnWayland, ADeleteWindowRequestToItsXWindowEndsIt)
{
    OnDesktop p(*desktop, GetParam());
    ASSERT_TRUE(p.ready());
    screen::requestClose(desktop->connection(), p.window.id);
    EXPECT_TRUE(endsWithStatusZero(*p.program));
}

// Within 15 pixels of the corner, too, the compositor reports where the
// pointer rests, and that is the reference. Right on the corner its report
// is the same as the pretended one: there the program learns the reference
// from the first movement it sees, here the jiggle's.
INSTANTIATE_TEST_SUITE_P(WhereThePointerRests, OnWayland,
                         ::testing::Values(Rest{"MidScreen", 240, 135}, Rest{"NearTheBottomRight", 470, 260},
                                           Rest{"WithinTheCornersBox", 9, 6}, Rest{"OnTheCorner", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The helper installed into a scratch prefix, started as the README says:
// `exec swayidle timeout SECONDS PREFIX/libexec/ombrix/ombrix-when-idle` in
// sway's config. swayidle runs it through a recorder of the test's own,
// which notes each start and the helper's exit status.
class WhenIdle : public ::testing::Test {
protected:
    static constexpr int timeout = 3;

    static void SetUpTestSuite()
    {
        char dir[] = "/tmp/ombrix-idle-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        prefix = dir;
        std::filesystem::permissions(prefix, std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        Program install({"cmake", "--install", OMBRIX_BUILD_DIR, "--prefix", prefix}, "");
        int status = 0;
        ASSERT_TRUE(install.waitExit(60, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << install.errors();
        std::ofstream(prefix + "/record") << "#!/bin/sh\n"
                                          << "echo start >>" << prefix << "/log\n"
                                          << prefix << "/libexec/ombrix/ombrix-when-idle\n"
                                          << "echo \"end $?\" >>" << prefix << "/log\n";
        std::filesystem::permissions(prefix + "/record", std::filesystem::perms::all);
        std::ofstream(prefix + "/log");
        std::filesystem::permissions(prefix + "/log", std::filesystem::perms::all);
        try {
            desktop = std::make_unique<Sway>(480, 270, "exec swayidle timeout " + std::to_string(timeout) + " " +
                                                           prefix + "/record");
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }

    static void TearDownTestSuite()
    {
        desktop.reset();
        std::filesystem::remove_all(prefix);
    }

    void SetUp() override
    {
        ASSERT_TRUE(desktop) << "no Wayland desktop: " << failure;
        ASSERT_TRUE(desktop->running()) << "the Wayland desktop has gone";
        ASSERT_TRUE(running().empty()) << "Ombrix Set still runs from the case before";
        std::ofstream(prefix + "/log", std::ios::trunc);
    }

    // The Ombrix Set processes running now.
    static std::vector<pid_t> running() { return processesOf(prefix + "/bin/ombrix"); }

    // The recorder's lines so far.
    static std::vector<std::string> log()
    {
        std::ifstream in(prefix + "/log");
        return linesOf(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    // Input from the user: the pointer moved to (x, y).
    static void moveTo(int x, int y)
    {
        desktop->input().movePointer(x, y);
        desktop->input().sync();
    }

    // Waits up to `seconds` for `lines` lines in the recorder's log.
    static bool logged(std::size_t lines, double seconds)
    {
        const double until = now() + seconds;
        while (log().size() < lines && now() < until)
            sleepFor(0.05);
        return log().size() >= lines;
    }

    // Waits up to half a minute for one Ombrix Set with its window shown
    // with the keyboard focus; its process id, or -1.
    static pid_t started()
    {
        const double until = now() + 30;
        while ((running().size() != 1 || !focusedWindow(*desktop)) && now() < until)
            sleepFor(0.1);
        return running().size() == 1 && focusedWindow(*desktop) ? running().front() : -1;
    }

    static inline std::string prefix;
    static inline std::unique_ptr<Sway> desktop;
    static inline std::string failure;
};

TEST_F(WhenIdle, NoInputStartsItAfterTheTimeoutAndAMoveOfMoreThan15PixelsEndsItWithStatusZero)
{
    moveTo(200, 100);
    sleepFor(1.0);
    EXPECT_TRUE(running().empty()) << "started before the desktop was idle";
    const pid_t pid = started();
    ASSERT_GT(pid, 0) << "not started, or not once, when the desktop was idle";
    const screen::WindowInfo window = screen::findWindow(desktop->connection(), "Ombrix Set", 5);
    EXPECT_EQ(window.width, desktop->width());
    EXPECT_EQ(window.height, desktop->height());

    moveTo(240, 100);
    ASSERT_TRUE(logged(2, 10)) << "not ended by a 40-pixel move";
    EXPECT_EQ(log(), (std::vector<std::string>{"start", "end 0"}));
    EXPECT_TRUE(running().empty());
}

TEST_F(WhenIdle, AfterASmallMoveAnotherIdlePeriodLeavesExactlyOneAndAfterEscapeNoneUntilAWholeIdlePeriodHasPassed)
{
    moveTo(200, 100);
    const pid_t first = started();
    ASSERT_GT(first, 0) << "not started, or not once, when the desktop was idle";

    // A move of 4 pixels is the user's activity to swayidle but leaves Ombrix
    // Set running; the next idle period starts the recorder again.
    moveTo(204, 100);
    ASSERT_TRUE(logged(2, timeout + 20)) << "swayidle did not run the helper again after the next idle period";
    sleepFor(1.0);
    EXPECT_EQ(running(), std::vector<pid_t>{first}) << "not exactly the one Ombrix Set";
    ASSERT_TRUE(logged(3, 10)) << "the helper's second run did not end";

    desktop->input().tap(XK_Escape);
    desktop->input().sync();
    const double ended = now();
    ASSERT_TRUE(logged(4, 10)) << "not ended by Escape";
    EXPECT_EQ(log(), (std::vector<std::string>{"start", "start", "end 0", "end 0"}));
    while (now() < ended + timeout - 1) {
        ASSERT_TRUE(running().empty()) << "started again " << now() - ended << " s after Escape";
        sleepFor(0.05);
    }
    // Idle again: it comes back, once.
    const pid_t again = started();
    ASSERT_GT(again, 0) << "not started again after a whole idle period";
    desktop->input().tap(XK_Escape);
    desktop->input().sync();
    EXPECT_TRUE(logged(6, 10)) << "not ended by Escape";
}

} // namespace
