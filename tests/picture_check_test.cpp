// The suite's check of a screenshot against the model, on pictures the model
// draws: a frame torn between two steps, one above the other, as a
// compositor may show it, matches part by part; a few wrong pixels in either
// part still fail it.

#include "support/session.hpp"

#include "model.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A screen whose picture the test hands over itself.
struct Still : ProgramOnScreen {
    int width() const override { return 480; }
    int height() const override { return 270; }
    std::vector<std::uint8_t> capture() const override { return {}; }
};

// The torn frame sway showed: rows 0 to 253 at step 7610, the rest at 7599.
std::vector<std::uint8_t> tornFrame()
{
    std::vector<std::uint8_t> rgb = model::render(480, 270, model::stepTime(7610));
    const std::vector<std::uint8_t> older = model::render(480, 270, model::stepTime(7599));
    const std::size_t tear = std::size_t(254) * 480 * 3;
    std::copy(older.begin() + long(tear), older.end(), rgb.begin() + long(tear));
    return rgb;
}

// Shot at 127 s of a program started and ready at 0: steps 7560 to 7634.
constexpr double shotAt = 127.0;

// An 8 x 8 square of magenta at (x, y).
void blot(std::vector<std::uint8_t>& rgb, int x, int y)
{
    for (int row = y; row < y + 8; ++row)
        for (int col = x; col < x + 8; ++col) {
            const std::size_t at = (std::size_t(row) * 480 + std::size_t(col)) * 3;
            rgb[at] = 255;
            rgb[at + 1] = 0;
            rgb[at + 2] = 255;
        }
}

TEST(PictureCheck, AFrameTornBetweenTwoStepsMatchesPartByPart)
{
    const long k = matchedStep(Still(), tornFrame(), shotAt);
    EXPECT_TRUE(k == 7610 || k == 7599) << k;
}

// The messages of the failures that matchedStep adds for `shot`, taken from
// it rather than failing this test.
std::string failuresOf(const std::vector<std::uint8_t>& shot)
{
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        matchedStep(Still(), shot, shotAt);
    }
    std::string messages;
    for (int i = 0; i < results.size(); ++i)
        messages += results.GetTestPartResult(i).message();
    return messages;
}

TEST(PictureCheck, AWrongSquareInEitherPartOfATornFrameFails)
{
    for (const int y : {100, 258}) {
        std::vector<std::uint8_t> shot = tornFrame();
        blot(shot, 200, y);
        EXPECT_NE(failuresOf(shot).find("off by up to"), std::string::npos) << "a square at row " << y;
    }
}

} // namespace
