// The Windows executable under Wine on virtual X servers, held to the same
// rules as the Linux one: its window, the model's picture at the step real
// time has reached, the animation's speed, and how it ends.

#include "support/session.hpp"

#include "model.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <set>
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

// Taskbar and Alt+Tab show the icon a window hands over; Wine puts it on the
// X window (width, height, then ARGB pixels, for each size).
TEST(UnderWine, TheWindowCarriesTheIconDrawnFromTheFractal)
{
    Session s = underWine(320, 180);
    ASSERT_TRUE(s.ready());
    sleepFor(1.0);
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(s.dpy(), s.window.id, XInternAtom(s.dpy(), "_NET_WM_ICON", False), 0, 1 << 20, False,
                       XA_CARDINAL, &type, &format, &count, &after, &data);
    ASSERT_TRUE(data) << "no _NET_WM_ICON on the window";
    const std::vector<unsigned long> v(reinterpret_cast<unsigned long*>(data),
                                       reinterpret_cast<unsigned long*>(data) + count);
    XFree(data);
    std::set<unsigned long> sizes;
    for (std::size_t at = 0; at + 2 <= v.size(); at += 2 + v[at] * v[at + 1]) {
        const unsigned long size = v[at];
        ASSERT_EQ(v[at + 1], size) << "a square icon";
        ASSERT_LE(at + 2 + size * size, v.size());
        sizes.insert(size);
        const std::vector<std::uint8_t> want = model::icon(int(size), OMBRIX_ICON_TIME);
        long differing = 0;
        for (std::size_t i = 0; i < size * size; ++i) {
            // Xlib hands 32-bit items over as longs, sign-extended.
            const unsigned long argb = v[at + 2 + i] & 0xfffffffful;
            const unsigned long expected = 0xff000000ul | (unsigned long)want[3 * i] << 16 |
                                           (unsigned long)want[3 * i + 1] << 8 | want[3 * i + 2];
            differing += argb != expected;
        }
        EXPECT_EQ(differing, 0) << "pixels of the " << size << "x" << size << " icon";
    }
    // Wine's own stand-in is a single 32x32 picture.
    EXPECT_EQ(sizes, (std::set<unsigned long>{16, 32}));
    screen::tap(s.dpy(), "Escape");
    EXPECT_TRUE(s.endsWithStatusZero(kEndSeconds));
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
                      Ending{"Pointer16Right", [](const Session& s) { screen::movePointer(s.dpy(), 16, 0); }},
                      Ending{"AltF4",
                             [](const Session& s) {
                                 screen::key(s.dpy(), "Alt_L", true);
                                 screen::tap(s.dpy(), "F4");
                                 screen::key(s.dpy(), "Alt_L", false);
                             }},
                      Ending{"CloseRequest",
                             [](const Session& s) { screen::requestClose(s.dpy(), s.window.id); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
