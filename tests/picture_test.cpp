// The shipped fragment program, run by Mesa's software driver on a virtual X
// server, draws the model's picture pixel for pixel.

#include "../include/ombrix"
#include "model.hpp"
#include "support/offscreen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>

namespace {

// Registered during static initialisation, so GoogleTest sets the environment up before the first
// test runs. GoogleTest takes ownership of the object, so nothing here may delete it.
const auto* const display = ::testing::AddGlobalTestEnvironment(new OffscreenDisplay);

// The off-screen tests run on llvmpipe, and again on softpipe, Mesa's
// interpreter, so that the picture does not lean on one compiler's habits.
TEST(Renderer, IsMesasSoftwareDriverThatGalliumDriverNames)
{
    // Null when the variable is unset; the check below then expects llvmpipe.
    const char* asked = std::getenv("GALLIUM_DRIVER");
    const std::string renderer = OffscreenDisplay::renderer();
    RecordProperty("renderer", renderer);
    EXPECT_NE(renderer.find(asked ? asked : "llvmpipe"), std::string::npos) << renderer;
}

TEST(Model, MatchesTheFrameConstantsAtTimeZero)
{
    const model::Frame f = model::frame(0.0f);
    EXPECT_FLOAT_EQ(f.tm, 36.01f);
    EXPECT_FLOAT_EQ(f.tm2, 108.03f);
    EXPECT_EQ(f.m, 0.99f);
    // The tolerance of 5e-5 is half a unit in the fourth decimal, the precision these constants
    // are written to.
    EXPECT_NEAR(f.msptX, -0.0321f, 5e-5f);
    EXPECT_NEAR(f.msptY, -0.7650f, 5e-5f);
    EXPECT_NEAR(f.a, 0.5160f, 5e-5f);
    EXPECT_NEAR(f.C, -1.0940f, 5e-5f);
    EXPECT_NEAR(f.S, -0.5675f, 5e-5f);
    EXPECT_NEAR(f.C2, -2.8176f, 5e-5f);
    EXPECT_NEAR(f.S2, -0.3441f, 5e-5f);
    EXPECT_NEAR(f.Z, 0.1705f, 5e-5f);
}

TEST(Model, FoldsIntoATriangleWaveThatDropsToZeroAtOddIntegers)
{
    // The wave rises from an even integer and falls after an odd one: 4.75 gives 0.75 on the way
    // up, 5.25 gives 0.75 on the way down. At 1 and 3 themselves the value is 0, not the peak.
    const std::tuple<float, float> cases[] = {
        {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 0.0f}, {1.5f, 0.5f}, {2.0f, 0.0f}, {3.0f, 0.0f}, {4.75f, 0.75f}, {5.25f, 0.75f},
    };
    for (const auto& [x, want] : cases)
        EXPECT_FLOAT_EQ(model::fold(x), want) << "fold(" << x << ")";
    // One float step to either side of 1 the wave is still near its peak, so the drop is a single
    // point, and the smallest rounding difference can turn 0 into almost 1.
    EXPECT_GT(model::fold(std::nextafter(1.0f, 0.0f)), 0.9999f);
    EXPECT_GT(model::fold(std::nextafter(1.0f, 2.0f)), 0.9999f);
}

struct Case {
    int width, height;
    float time;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it when a test
// fails.
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.width << "x" << c.height << " at " << c.time << " s";
}

class ShippedProgram : public ::testing::TestWithParam<Case> {};

TEST_P(ShippedProgram, DrawsTheModelsPictureOnEveryPixel)
{
    const Case c = GetParam();
    const std::vector<std::uint8_t> rgba = renderOffscreen(ombrix, c.width, c.height, c.time);
    // Alpha is every fourth byte, from index 3. The assertion ends the test at the first bad
    // pixel, rather than reporting thousands.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        ASSERT_EQ(rgba[i], 255) << "alpha of pixel " << i / 4;
    const model::Match m = model::compare(rgbOf(rgba), c.width, c.height, c.time);
    // The two checks work together: this one tolerates a small share of pixels that are not close,
    // and the next makes sure no badly wrong pixel hides in that share.
    EXPECT_GT(m.closeFraction(), 0.999) << m.close << " of " << m.pixels << " within 1/255";
    EXPECT_EQ(m.off, 0) << "pixels off by up to " << m.worst << " away from any fold jump";
    RecordProperty("exempt", int(m.exempt));
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_t" +
           std::to_string(int(info.param.time));
}

INSTANTIATE_TEST_SUITE_P(SmallSizes, ShippedProgram,
                         ::testing::Values(Case{320, 180, 0.0f}, Case{320, 180, 40.0f}, Case{320, 180, 250.0f},
                                           Case{180, 320, 0.0f}, Case{180, 320, 40.0f}, Case{181, 97, 250.0f}),
                         caseName);

INSTANTIATE_TEST_SUITE_P(FullHd, ShippedProgram, ::testing::Values(Case{1920, 1080, 40.0f}), caseName);

// SFML's error stream, captured while the object lives.
class ErrorLog {
public:
    ErrorLog() : previous_(sf::err().rdbuf(text_.rdbuf())) {}
    // Puts the old buffer back before text_ is destroyed, or sf::err() would keep a dangling
    // pointer.
    ~ErrorLog() { sf::err().rdbuf(previous_); }
    std::string text() const { return text_.str(); }

private:
    // Must stay declared before previous_: members are initialised in declaration order, and
    // previous_'s initialiser already uses this buffer.
    std::stringstream text_;
    std::streambuf* previous_;
};

struct Broken {
    const char* name;
    std::string source;
    const char* diagnostic;
};

std::ostream& operator<<(std::ostream& out, const Broken& b)
{
    return out << b.name;
}

class BrokenProgram : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenProgram, LeavesTheRectangleBlackAndLogsOnceNotPerFrame)
{
    // Created before the target, so that it catches what loading the program writes.
    ErrorLog log;
    OffscreenTarget target(GetParam().source.c_str(), 160, 90);
    const std::string atLoad = log.text();
    for (int frame = 0; frame < 10; ++frame) {
        const std::vector<std::uint8_t> rgba = target.draw(0.5f * float(frame));
        std::size_t black = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            black += rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0 && rgba[i + 3] == 255;
        EXPECT_EQ(black, rgba.size() / 4) << "frame " << frame << " is not all black (orange shows the background)";
    }

    EXPECT_NE(atLoad.find(GetParam().diagnostic), std::string::npos) << atLoad;
    std::size_t diagnostics = 0;
    // Resuming one character past each match counts every occurrence, so a repeated report at load
    // fails the test.
    for (std::size_t at = atLoad.find("Failed to"); at != std::string::npos; at = atLoad.find("Failed to", at + 1))
        ++diagnostics;
    EXPECT_EQ(diagnostics, 1u) << atLoad;
    EXPECT_EQ(log.text(), atLoad) << "written while drawing";
}

// The first three programs fail to compile; NoMain is valid on its own and fails only at linking,
// hence its different diagnostic.
INSTANTIATE_TEST_SUITE_P(
    CompileAndLinkFailures, BrokenProgram,
    ::testing::Values(
        Broken{"MissingSemicolon", "void main() { gl_FragColor = vec4(1.0) }", "Failed to compile fragment shader"},
        Broken{"UndeclaredName", "uniform float time;\nvoid main() { gl_FragColor = vec4(colour, time); }",
               "Failed to compile fragment shader"},
        Broken{"TruncatedShippedProgram", std::string(ombrix).substr(0, std::string(ombrix).size() / 2),
               "Failed to compile fragment shader"},
        Broken{"NoMain", "uniform float time;\nvec4 shade() { return vec4(time); }", "Failed to link shader"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
