// The real executable on a Wayland desktop, with Xwayland for X programs and
// real input through the compositor: sway, mutter or kwin, named by the
// argument. Xwayland only pretends to move the pointer to the corner, and the
// compositor places the window (mutter maps it decorated first, then full
// screen); wherever the pointer rests when the program starts, only the
// user's input ends it.

#include "support/desktop.hpp"
#include "support/session.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <memory>
#include <sstream>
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

// The program under test, started on the desktop with the pointer at rest.
struct OnDesktop : ProgramOnScreen {
    Desktop& desktop;
    const Rest rest;
    std::unique_ptr<Program> program;
    screen::WindowInfo window;

    OnDesktop(Desktop& d, const Rest& r) : desktop(d), rest(r)
    {
        desktop.placePointer(rest.x, rest.y);
        desktop.sync();
        started = now();
        program = std::make_unique<Program>(std::vector<std::string>{OMBRIX_EXE}, desktop.display());
        window = screen::findWindow(desktop.connection(), "Ombrix Set", 30);
    }

    // The window is up in its final place and size, the compositor shows it
    // with the keyboard focus, and the program draws, so it has moved the
    // pointer. Xwayland's picture of the window is looked at first, until it
    // changes from one look to the next (what a new window holds before its
    // first frame need not be one colour, but it stands still): then Xwayland
    // has carried out the move, which the program asks for before its first
    // frame, and the compositor's picture may be taken (on sway with the
    // pointer hidden, which must not overlap the move: see Sway::capture).
    ::testing::AssertionResult ready() const
    {
        if (!window.id)
            return ::testing::AssertionFailure()
                   << "no window titled Ombrix Set (the program " << (program->running() ? "runs" : "has ended")
                   << "; it said: \"" << program->errors() << "\")";
        const double until = now() + 30;
        std::vector<std::uint8_t> before;
        for (;;) {
            if (!program->running())
                return ::testing::AssertionFailure() << "ended by itself, with no input";
            const bool withFocus = focused();
            const std::vector<std::uint8_t> picture = windowPicture();
            const bool placed = !picture.empty() && atTheOrigin();
            const bool hasDrawn = placed && drawn(picture) && !before.empty() && picture != before && drawn(capture());
            before = picture;
            if (withFocus && hasDrawn)
                break;
            if (now() > until) {
                Window focus;
                int revert;
                XGetInputFocus(desktop.connection(), &focus, &revert);
                std::ostringstream ids;
                ids << std::hex << " (X focus on 0x" << focus << ", window 0x" << window.id << ")";
                return ::testing::AssertionFailure()
                       << (withFocus ? "" : "not shown with the focus; ")
                       << (!placed ? "not covering the output" : hasDrawn ? "" : "nothing drawn over the whole output")
                       << ids.str();
            }
            sleepFor(0.1);
        }
        readyAt = now();
        return ::testing::AssertionSuccess();
    }

    // The compositor, as Xwayland's window manager, gives the X focus to the
    // window it gives the keyboard to.
    bool focused() const
    {
        Window focus;
        int revert;
        XGetInputFocus(desktop.connection(), &focus, &revert);
        return focus == window.id;
    }

    // The window's place is the output's corner (false once it has gone).
    bool atTheOrigin() const
    {
        Display* dpy = desktop.connection();
        XSync(dpy, False);
        const XErrorHandler others = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        Window child;
        int x = -1, y = -1;
        const bool known = XTranslateCoordinates(dpy, window.id, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
        XSync(dpy, False);
        XSetErrorHandler(others);
        return known && x == 0 && y == 0;
    }

    // Xwayland's picture of the program's window, while it has the output's
    // size (else nothing).
    std::vector<std::uint8_t> windowPicture() const
    {
        return screen::captureWindow(desktop.connection(), window.id, width(), height());
    }

    // Not one colour, away from where the compositor may draw the pointer.
    bool drawn(const std::vector<std::uint8_t>& shot) const
    {
        if (shot.size() != std::size_t(width()) * std::size_t(height()) * 3)
            return false;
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

    // The compositor's picture of its output; where the tests cannot take
    // it, Xwayland's picture of the program's window, which the compositor
    // shows, once the window covers the output (else nothing).
    std::vector<std::uint8_t> shot() const
    {
        std::vector<std::uint8_t> picture = desktop.capture();
        if (picture.empty())
            picture = windowPicture();
        return picture;
    }

    // The compositor may read the window's pixels while Xwayland writes them,
    // so that a shot shows parts of two frames. Shots are taken with the
    // program stopped, until two in a row agree: then Xwayland has written
    // the last frame whole and the compositor shows it.
    std::vector<std::uint8_t> capture() const override
    {
        const bool running = program->running();  // else its process id may be another's by now
        if (running)
            kill(program->pid(), SIGSTOP);
        std::vector<std::uint8_t> picture = shot(), again;
        for (int attempt = 0; attempt < 20 && (again = shot()) != picture; ++attempt)
            picture = again;
        if (running)
            kill(program->pid(), SIGCONT);
        return picture;
    }
};

// The compositor the run tests, named by the argument.
std::string compositor;

class OnWayland : public ::testing::TestWithParam<Rest> {
protected:
    // One desktop for all the cases: each starts the program anew, with the
    // pointer put where it rests.
    static void SetUpTestSuite()
    {
        try {
            desktop = startDesktop(compositor, 480, 270);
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

    // Xwayland reports the pointer elsewhere than at (x, y) within 30 s: the
    // compositor has handed it a move. (Where it locks the pointer for the
    // program's move to the corner, it reports the moves relative to that,
    // not the places the input named.)
    static bool pointerMovedFrom(int x, int y)
    {
        return screen::waitPointerAwayFrom(desktop->connection(), x, y, 30);
    }

    static inline std::unique_ptr<Desktop> desktop;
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

    desktop->tap(XK_Escape);
    desktop->sync();
    EXPECT_TRUE(endsWithStatusZero(*p.program));
}

TEST_P(OnWayland, AJiggleOfAFewPixelsLeavesItRunningAndA40PixelMoveEndsIt)
{
    const Rest& rest = GetParam();
    OnDesktop p(*desktop, rest);
    ASSERT_TRUE(p.ready());
    int x, y;
    screen::pointer(desktop->connection(), x, y);
    const int jiggle[][2] = {{3, 0}, {3, 3}, {0, 3}, {-3, 2}, {2, -3}, {2, 2}};
    for (const auto& d : jiggle)
        desktop->movePointer(std::max(0, rest.x + d[0]), std::max(0, rest.y + d[1]));
    desktop->sync();
    ASSERT_TRUE(pointerMovedFrom(x, y)) << "the jiggle did not reach Xwayland";
    sleepFor(1.0);
    ASSERT_TRUE(p.program->running()) << "ended by a jiggle";

    screen::pointer(desktop->connection(), x, y);
    const int direction = rest.x + 40 < desktop->width() ? 1 : -1;
    desktop->movePointer(rest.x + direction * 40, rest.y);
    desktop->sync();
    ASSERT_TRUE(pointerMovedFrom(x, y)) << "the move did not reach Xwayland";
    EXPECT_TRUE(endsWithStatusZero(*p.program, 5));
}

// The pointer is left where the user put it, neither held in the window nor
// confined to it, so another program may take it. (Under Xwayland a hold
// confined to the window moves only X's idea of the pointer: it was read
// tens of pixels from where it rests, and then back.) Not under sway: see
// linux/full_screen.cpp.
TEST_P(OnWayland, ItLeavesThePointerFreeForAnotherProgramToTake)
{
    if (compositor == "sway")
        GTEST_SKIP() << "under sway (wlroots' window manager) the program keeps SFML's full screen, which holds it";
    OnDesktop p(*desktop, GetParam());
    ASSERT_TRUE(p.ready());
    Display* dpy = desktop->connection();
    EXPECT_TRUE(screen::confinePointer(dpy, DefaultRootWindow(dpy))) << "the pointer is held by another program";
    XUngrabPointer(dpy, CurrentTime);
    XSync(dpy, False);
    desktop->tap(XK_Escape);
    desktop->sync();
    EXPECT_TRUE(endsWithStatusZero(*p.program));
}

TEST_P(OnWayland, TheCompositorsCloseRequestEndsIt)
{
    OnDesktop p(*desktop, GetParam());
    ASSERT_TRUE(p.ready());
    desktop->closeFocused();
    EXPECT_TRUE(endsWithStatusZero(*p.program));
}

TEST_P(OnWayland, ADeleteWindowRequestToItsXWindowEndsIt)
{
    OnDesktop p(*desktop, GetParam());
    ASSERT_TRUE(p.ready());
    screen::requestClose(desktop->connection(), p.window.id);
    EXPECT_TRUE(endsWithStatusZero(*p.program));
}

// mutter may report the pointer's real place only after the window has
// appeared, and places the window twice: a program that takes either for a
// movement ends by itself some 0.2 to 0.8 s after its window appears, in
// about one start in five. Each rest place gets 5 more starts (20 in all, with
// the 16 above 36): a fault that shows one start in five goes unseen in 20
// with a chance of 0.8^20, about 1%.
TEST_P(OnWayland, StartedAgainAndAgainWithoutInputItNeverEndsByItself)
{
    const int starts = 5;
    int endedByItself = 0;
    for (int i = 0; i < starts; ++i) {
        OnDesktop p(*desktop, GetParam());
        const ::testing::AssertionResult up = p.ready();
        if (up)
            sleepFor(2.0);
        if (!p.program->running()) {
            ++endedByItself;
            continue;
        }
        ASSERT_TRUE(up);
        desktop->tap(XK_Escape);
        desktop->sync();
        ASSERT_TRUE(endsWithStatusZero(*p.program));
    }
    EXPECT_EQ(endedByItself, 0) << "ended by itself, with no input, in " << endedByItself << " of " << starts
                                << " starts";
}

// Within 15 pixels of the corner, too, the compositor reports where the
// pointer rests, and that is the reference. Right on the corner its report
// is the same as the pretended one: there the program learns the reference
// from the first movement it sees, here the jiggle's.
INSTANTIATE_TEST_SUITE_P(WhereThePointerRests, OnWayland,
                         ::testing::Values(Rest{"MidScreen", 240, 135}, Rest{"NearTheBottomRight", 470, 260},
                                           Rest{"WithinTheCornersBox", 9, 6}, Rest{"OnTheCorner", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::cerr << "usage: wayland_test [GTEST_OPTIONS] sway|mutter|kwin\n";
        return 2;
    }
    compositor = argv[1];
    return RUN_ALL_TESTS();
}
