#include "session.hpp"

#include "model.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

Session::Session(int width, int height, const std::vector<std::pair<std::string, std::string>>& env,
                 Desktop desktop, const std::vector<std::string>& command)
    : server(width, height), area{0, 0, width, height}
{
    if (desktop == WithWindowManager)
        manager = std::make_unique<WindowManager>(server);
    if (!command.empty())
        start(command, env);
}

Session::Session(const TwoMonitors& monitors, const std::vector<std::pair<std::string, std::string>>& env,
                 const std::vector<std::string>& command)
    : server(monitors), area{0, 0, server.width(), server.height()}
{
    if (!command.empty())
        start(command, env);
}

void Session::start(const std::vector<std::string>& command,
                    const std::vector<std::pair<std::string, std::string>>& env)
{
    started = now();
    program = std::make_unique<Program>(command, server.display(), env);
    window = screen::findWindow(server.connection(), "Ombrix Set", 30);
}

bool Session::ready(int x, int y) const
{
    const bool up = window.id && screen::waitPointerAt(dpy(), x, y, 10);
    readyAt = now();
    return up;
}

::testing::AssertionResult endsWithStatusZero(Program& program, double seconds)
{
    int status = 0;
    if (!program.waitExit(seconds, status))
        return ::testing::AssertionFailure() << "still running after " << seconds << " s";
    if (!WIFEXITED(status))
        return ::testing::AssertionFailure() << "ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "exit status " << WEXITSTATUS(status);
    return ::testing::AssertionSuccess();
}

bool drawn(const ProgramOnScreen& s)
{
    const double until = now() + 10;
    int inARow = 0;
    while (inARow < 2 && now() < until) {
        inARow = screen::uniform(s.capture(), 0, 0, 0) ? 0 : inARow + 1;
        if (inARow < 2)
            sleepFor(0.05);
    }
    return inARow == 2;
}

static int sampleStride(const ProgramOnScreen& s)
{
    return std::max(1, int(std::sqrt(s.width() * s.height() / 4000.0)));
}

const std::vector<std::pair<std::string, std::string>> withoutFragmentShaders{
    {"MESA_EXTENSION_OVERRIDE", "-GL_ARB_fragment_shader"}};

std::string scratchDirectory(const std::string& name)
{
    std::string dir = "/tmp/ombrix-" + name + "-XXXXXX";
    if (!mkdtemp(dir.data()))
        throw std::runtime_error("mkdtemp failed");
    std::filesystem::permissions(dir, std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    return dir;
}

::testing::AssertionResult cmakeInstall(const std::vector<std::string>& arguments,
                                        const std::vector<std::pair<std::string, std::string>>& env)
{
    std::vector<std::string> command{"cmake", "--install"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Program install(command, "", env);
    int status = 0;
    if (install.waitExit(60, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cmake --install failed: " << install.errors();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The steps a frame can show that the program took after `steppedAfter` and
// that was on the screen at `shotAt`.
struct Steps {
    long earliest;
    long latest;
};

static Steps possibleSteps(const ProgramOnScreen& s, double steppedAfter, double shotAt)
{
    // The clock starts after the program starts and before `readyAt`.
    return {std::max(0L, long((steppedAfter - s.readyAt) * 60.0)), long((shotAt - s.started) * 60.1) + 1};
}

// The step among `steps` that `rows` of the shot show.
static long shownStep(const ProgramOnScreen& s, const std::vector<std::uint8_t>& shot, Steps steps, model::Rows rows)
{
    const int w = s.width();
    const int h = s.height();
    // Neighbouring steps differ in few pixels: search on a sample of about
    // 4000 pixels, then settle between the neighbours on every pixel.
    const long near = model::nearestStep(shot, w, h, steps.earliest, steps.latest, sampleStride(s), rows);
    return model::nearestStep(shot, w, h, std::max(0L, near - 3), near + 3, 1, rows);
}

bool judgeable(const ProgramOnScreen& s, long k)
{
    return model::judgeable(s.width(), s.height(), model::stepTime(k), sampleStride(s));
}

static bool fits(const model::Match& m)
{
    return m.closeFraction() > 0.999 && m.off == 0;
}

// A screen may show a frame torn between two: the rows above some row from
// one frame, the rest from another. sway showed one, of Xwayland's window on
// Debian 12: of 270 rows, 0 to 253 at step 7610, the rest at step 7599. Such
// a shot is judged in its two parts, each at the step among `steps` that it
// shows; true when both match the model. A frame drawn wrong stays wrong in
// its parts.
static bool twoFramesMatch(const ProgramOnScreen& s, const std::vector<std::uint8_t>& shot, Steps steps)
{
    const int w = s.width();
    const int h = s.height();
    const int band = std::max(1, std::min(8, h / 4));
    const long top = shownStep(s, shot, steps, {0, band});
    const long bottom = shownStep(s, shot, steps, {h - band, h});
    if (top == bottom)
        return false;
    // The tear is where most rows are close to the frame they belong to.
    const std::vector<long> toTop = model::closeByRow(shot, w, h, model::stepTime(top));
    const std::vector<long> toBottom = model::closeByRow(shot, w, h, model::stepTime(bottom));
    long close = 0;
    for (int row = 0; row < h; ++row)
        close += toBottom[std::size_t(row)];
    int tear = 0;
    long best = close;
    for (int row = 0; row < h; ++row) {
        close += toTop[std::size_t(row)] - toBottom[std::size_t(row)];
        if (close > best) {
            best = close;
            tear = row + 1;
        }
    }
    if (tear == 0 || tear == h)
        return false;
    const long above = shownStep(s, shot, {std::max(0L, top - 3), top + 3}, {0, tear});
    const long below = shownStep(s, shot, {std::max(0L, bottom - 3), bottom + 3}, {tear, h});
    if (!judgeable(s, above) || !judgeable(s, below) ||
        !fits(model::compare(shot, w, h, model::stepTime(above), 1, {0, tear})) ||
        !fits(model::compare(shot, w, h, model::stepTime(below), 1, {tear, h})))
        return false;
    std::cout << "a frame torn between two: rows 0 to " << tear - 1 << " at step " << above << ", the rest at step "
              << below << std::endl;
    return true;
}

static void expectModelPicture(const ProgramOnScreen& s, const std::vector<std::uint8_t>& shot, long k, Steps steps)
{
    const model::Match m = model::compare(shot, s.width(), s.height(), model::stepTime(k));
    if (fits(m) || twoFramesMatch(s, shot, steps))
        return;
    EXPECT_GT(m.closeFraction(), 0.999) << "at step " << k << ": " << m.close << " of " << m.pixels;
    EXPECT_EQ(m.off, 0) << "at step " << k << ": off by up to " << m.worst;
}

long matchedStep(const ProgramOnScreen& s, const std::vector<std::uint8_t>& shot, double shotAt)
{
    const Steps steps = possibleSteps(s, shotAt - 1.0, shotAt);
    const long k = shownStep(s, shot, steps, {0, s.height()});
    if (judgeable(s, k))
        expectModelPicture(s, shot, k, steps);
    else
        ::testing::Test::RecordProperty("unjudgeableStep", int(k));
    return k;
}

// A shot of a frame whose step the program took after `since`, the moment
// this starts, and the moment it was taken, in `at`; empty when the picture
// stays the same for ten seconds. On a busy machine a frame may reach the
// screen seconds after its step was taken, so the picture must change twice:
// the driver returns from presenting a frame once the X server has it on the
// screen, and the program takes the step of its next frame after that. A
// compositor's picture of the screen (sway's) may show a frame later still,
// but not by more than a second.
static std::vector<std::uint8_t> freshShot(const ProgramOnScreen& s, double& since, double& at)
{
    since = now();
    std::vector<std::uint8_t> shot = s.capture();
    for (int change = 0; change < 2; ++change) {
        const std::vector<std::uint8_t> before = shot;
        const double until = now() + 10;
        while ((shot = s.capture()) == before) {
            if (now() > until)
                return {};
            sleepFor(0.01);
        }
    }
    at = now();
    return shot;
}

long liveStep(const ProgramOnScreen& s, double* shotAt)
{
    // The moments the model cannot judge come in spells of up to some 15 s.
    for (int attempt = 0; attempt < 60; ++attempt) {
        double since = 0, at = 0;
        const std::vector<std::uint8_t> shot = freshShot(s, since, at);
        if (shot.empty()) {
            ADD_FAILURE() << "the picture stayed the same for ten seconds";
            return -1;
        }
        const Steps steps = possibleSteps(s, std::min(since, at - 1.0), at);
        const long k = shownStep(s, shot, steps, {0, s.height()});
        if (judgeable(s, k)) {
            expectModelPicture(s, shot, k, steps);
            if (shotAt)
                *shotAt = at;
            return k;
        }
        sleepFor(0.5);
    }
    ADD_FAILURE() << "60 captures in a row showed steps the model cannot judge";
    return -1;
}

void expectSixtyStepsASecond(const ProgramOnScreen& s)
{
    sleepFor(2.0);
    double firstAt, secondAt;
    const long first = liveStep(s, &firstAt);
    sleepFor(5.0);
    const long second = liveStep(s, &secondAt);

    // Slack: a shot shows the last finished frame, up to a frame behind, and
    // neighbouring steps look alike.
    const double expected = (secondAt - firstAt) * 1e6 / 16666.0;
    EXPECT_NEAR(double(second - first), expected, 0.1 * expected + 20);
}
