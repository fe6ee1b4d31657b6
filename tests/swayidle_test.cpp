// The helper that starts Ombrix Set when a sway desktop is idle, installed
// into a scratch prefix and run by a real swayidle, with real input through
// the compositor.

#include "support/session.hpp"
#include "support/sway.hpp"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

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

// The helper installed into a scratch prefix, started as the README says:
// `exec swayidle timeout SECONDS PREFIX/libexec/ombrix/ombrix-when-idle` in
// sway's config. swayidle runs it through a recorder of the test's own,
// which notes each start and the helper's exit status.
class WhenIdle : public ::testing::Test {
protected:
    static constexpr int timeout = 3;

    static void SetUpTestSuite()
    {
        prefix = scratchDirectory("idle");
        ASSERT_TRUE(cmakeInstall({OMBRIX_BUILD_DIR, "--prefix", prefix}));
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
        desktop->movePointer(x, y);
        desktop->sync();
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

    desktop->tap(XK_Escape);
    desktop->sync();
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
    desktop->tap(XK_Escape);
    desktop->sync();
    EXPECT_TRUE(logged(6, 10)) << "not ended by Escape";
}

} // namespace
