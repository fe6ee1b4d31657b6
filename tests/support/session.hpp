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

struct Session {
    enum Desktop { Bare, WithWindowManager };

    XServer server;
    std::unique_ptr<WindowManager> manager;
    std::unique_ptr<Program> program;
    screen::WindowInfo window;
    // The part of the screen that the picture checks below capture and judge:
    // the whole screen, unless a test narrows it to a window.
    screen::Area area;
    double started = 0;
    mutable double readyAt = 0;

    // `command` runs the program under test: the Linux executable, or the
    // Windows one under Wine.
    Session(int width, int height, const std::vector<std::pair<std::string, std::string>>& env = {},
            Desktop desktop = Bare, const std::vector<std::string>& command = {OMBRIX_EXE});

    Display* dpy() const { return server.connection(); }

    // The window is up and the pointer rests at (x, y): at the corner, where
    // the program puts it, unless a test put it elsewhere.
    bool ready(int x = 0, int y = 0) const;

    std::vector<std::uint8_t> capture() const { return screen::capture(dpy(), area); }

    ::testing::AssertionResult endsWithStatusZero(double seconds = 10) { return ::endsWithStatusZero(*program, seconds); }
};

// Mesa's override that takes fragment programs away from the driver.
extern const std::vector<std::pair<std::string, std::string>> withoutFragmentShaders;

std::vector<std::string> linesOf(const std::string& text);

// The step of the animation that a screenshot taken at `shotAt` shows, near
// the step real time has reached (the program steps at about 60 a second).
long locatedStep(const Session& s, const std::vector<std::uint8_t>& shot, double shotAt);

// True when the model can judge the picture at step k pixel by pixel: at
// some moments the picture sits on a bifurcation, where the last bits of the
// driver's sines and cosines decide more than 1% of it (model::sensitivity).
bool judgeable(const Session& s, long k);

// Locates the step a screenshot shows and, where the model can judge it,
// checks every pixel against the model at that step (adding a test failure
// when they differ); returns the step.
long matchedStep(const Session& s, const std::vector<std::uint8_t>& shot, double shotAt);

// Captures the live screen until it shows a step the model can judge (tries
// half a second apart), checks it as matchedStep does and returns the step,
// with the moment of the capture in `*shotAt` if given.
long liveStep(const Session& s, double* shotAt = nullptr);

// Checks that the live picture advances about 60 steps per real second, on
// two captures some five seconds apart, each matched against the model.
void expectSixtyStepsASecond(const Session& s);
