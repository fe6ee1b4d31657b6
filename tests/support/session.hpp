// A virtual screen with the real program running on it, and the checks that
// end-to-end tests share: how it ended, what it wrote, and which step of the
// animation a screenshot shows.
#pragma once

#include "program.hpp"
#include "screen.hpp"
#include "windowmanager.hpp"
#include "xserver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The program ends within `seconds`, by itself, with exit status 0.
::testing::AssertionResult endsWithStatusZero(Program& program, double seconds = 10);

// A program under test and the screen it shows its picture on, as the
// picture checks below see them.
struct ProgramOnScreen {
    double started = 0;          // when the program was started
    // A moment after its clock started: when its window was seen up with
    // the pointer at the corner, or its first frame was seen (drawn()).
    mutable double readyAt = 0;

    virtual ~ProgramOnScreen() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The picture's area of the screen, rows from the top, RGB.
    virtual std::vector<std::uint8_t> capture() const = 0;
};

struct Session : ProgramOnScreen {
    enum Desktop { Bare, WithWindowManager };

    XServer server;
    std::unique_ptr<WindowManager> manager;
    std::unique_ptr<Program> program;
    screen::WindowInfo window;
    // Where on the screen the picture is: the whole screen unless a test
    // gives the program a window of its own to draw in.
    screen::Area area;

    // `command` runs the program under test: the Linux executable, or the
    // Windows one under Wine. With an empty command nothing is started: the
    // test calls start() once its own set-up is on the screen, or sets
    // `started` and `window` for a program that something else starts.
    Session(int width, int height, const std::vector<std::pair<std::string, std::string>>& env = {},
            Desktop desktop = Bare, const std::vector<std::string>& command = {OMBRIX_EXE});
    // The same on a screen of two monitors; `area` is the whole screen.
    Session(const TwoMonitors& monitors, const std::vector<std::pair<std::string, std::string>>& env = {},
            const std::vector<std::string>& command = {OMBRIX_EXE});

    // Starts the program and waits for its window, titled "Ombrix Set".
    void start(const std::vector<std::string>& command,
               const std::vector<std::pair<std::string, std::string>>& env = {});

    Display* dpy() const { return server.connection(); }

    // The window is up and the pointer rests at (x, y): at the corner, where
    // the program puts it, unless a test put it elsewhere.
    bool ready(int x = 0, int y = 0) const;

    int width() const override { return area.width; }
    int height() const override { return area.height; }
    std::vector<std::uint8_t> capture() const override { return screen::capture(dpy(), area); }

    ::testing::AssertionResult endsWithStatusZero(double seconds = 10) { return ::endsWithStatusZero(*program, seconds); }
};

// Waits up to ten seconds for the first frame in the picture's area: it is
// black until then. Once it is seen, the clock has started. Two pictures in a
// row must show it: as a window comes, a compositor's picture may show
// something else for a moment before the black (mutter's screen cast did, 4
// starts in 30).
bool drawn(const ProgramOnScreen& s);

// Mesa's override that takes fragment programs away from the driver.
extern const std::vector<std::pair<std::string, std::string>> withoutFragmentShaders;

std::vector<std::string> linesOf(const std::string& text);

// A new directory /tmp/ombrix-NAME-XXXXXX that other users (a desktop's, a
// daemon's) may enter, to install into.
std::string scratchDirectory(const std::string& name);

// Runs `cmake --install` with `arguments` (the build directory, then a
// prefix or a component) and `env` (DESTDIR); succeeds on status 0.
::testing::AssertionResult cmakeInstall(const std::vector<std::string>& arguments,
                                        const std::vector<std::pair<std::string, std::string>>& env = {});

// True when the model can judge the picture at step k pixel by pixel: at
// some moments the picture sits on a bifurcation, where the last bits of the
// driver's sines and cosines decide more than 1% of it (model::sensitivity).
bool judgeable(const ProgramOnScreen& s, long k);

// Locates the step a screenshot shows, taking it for a frame up to a second
// old, and, where the model can judge it, checks every pixel against the
// model at that step (adding a test failure when they differ); returns the
// step. A shot of a frame torn between two, one above the other, is checked
// part by part, each part at its own step.
long matchedStep(const ProgramOnScreen& s, const std::vector<std::uint8_t>& shot, double shotAt);

// Captures the live screen until it shows a step the model can judge (tries
// half a second apart), checks it as matchedStep does and returns the step,
// with the moment of the capture in `*shotAt` if given. Each capture waits
// for a frame begun after it started, however long frames take to reach the
// screen.
long liveStep(const ProgramOnScreen& s, double* shotAt = nullptr);

// Checks that the live picture advances about 60 steps per real second, on
// two captures some five seconds apart, each matched against the model.
void expectSixtyStepsASecond(const ProgramOnScreen& s);
