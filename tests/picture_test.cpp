// The shipped fragment program, run by Mesa's software driver on a virtual X
// server, draws the model's picture pixel for pixel.

#include "../include/ombrix"
#include "support/model.hpp"
#include "support/offscreen.hpp"
#include "support/xserver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace {

std::unique_ptr<XServer> server;

class VirtualScreen : public ::testing::Environment {
public:
    void SetUp() override
    {
        server = std::make_unique<XServer>(640, 480);
        setenv("DISPLAY", server->display().c_str(), 1);
    }
    void TearDown() override { server.reset(); }
};

const auto* const screen = ::testing::AddGlobalTestEnvironment(new VirtualScreen);

std::vector<std::uint8_t> rgbOf(const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

TEST(Model, MatchesTheFrameConstantsAtTimeZero)
{
    const model::Frame f = model::frame(0.0f);
    EXPECT_FLOAT_EQ(f.tm, 36.01f);
    EXPECT_FLOAT_EQ(f.tm2, 108.03f);
    EXPECT_EQ(f.m, 0.99f);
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
    const std::tuple<float, float> cases[] = {
        {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 0.0f}, {1.5f, 0.5f}, {2.0f, 0.0f}, {3.0f, 0.0f}, {4.75f, 0.75f}, {5.25f, 0.75f},
    };
    for (const auto& [x, want] : cases)
        EXPECT_FLOAT_EQ(model::fold(x), want) << "fold(" << x << ")";
    EXPECT_GT(model::fold(std::nextafter(1.0f, 0.0f)), 0.9999f);
    EXPECT_GT(model::fold(std::nextafter(1.0f, 2.0f)), 0.9999f);
}

struct Case {
    int width, height;
    float time;
};

std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.width << "x" << c.height << " at " << c.time << " s";
}

class ShippedProgram : public ::testing::TestWithParam<Case> {};

TEST_P(ShippedProgram, DrawsTheModelsPictureOnEveryPixel)
{
    const Case c = GetParam();
    const std::vector<std::uint8_t> rgba = renderOffscreen(ombrix, c.width, c.height, c.time);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        ASSERT_EQ(rgba[i], 255) << "alpha of pixel " << i / 4;
    const model::Match m = model::compare(rgbOf(rgba), c.width, c.height, c.time);
    EXPECT_GT(m.closeFraction(), 0.999) << m.close << " of " << m.pixels << " within 1/255";
    EXPECT_EQ(m.off, 0) << "pixels off by up to " << m.worst << " away from any fold jump";
    RecordProperty("exempt", int(m.exempt));
}

INSTANTIATE_TEST_SUITE_P(SizesAndTimes, ShippedProgram,
                         ::testing::Values(Case{320, 180, 0.0f}, Case{320, 180, 40.0f}, Case{320, 180, 250.0f},
                                           Case{180, 320, 0.0f}, Case{180, 320, 40.0f}, Case{181, 97, 250.0f},
                                           Case{1920, 1080, 40.0f}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_t" +
                                    std::to_string(int(info.param.time));
                         });

} // namespace
