// The shipped fragment program across one whole animation cycle: off-screen,
// at a small size, every 60th step of the 18002, against the model.

#include "../include/ombrix"
#include "model.hpp"
#include "support/offscreen.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const auto* const display = ::testing::AddGlobalTestEnvironment(new OffscreenDisplay);

// Where a tenth of the cycle leaves its count of moments judged and
// ill-conditioned, for the tally.
std::string tallyFile(int tenth)
{
    const char* dir = std::getenv("OMBRIX_CYCLE_TALLY");
    return std::string(dir ? dir : ".") + "/tenth-" + std::to_string(tenth);
}

// The cycle in tenths, each a test of its own, so that a run reports its
// progress as each tenth passes; each leaves its counts for the tally.
class WholeCycle : public ::testing::TestWithParam<int> {};

TEST_P(WholeCycle, DrawsTheModelsPictureAtEverySixtiethStep)
{
    const int width = 160, height = 90;
    const long cycle = 18002, tenth = 1800;
    OffscreenTarget target(ombrix, width, height);
    int judged = 0, illConditioned = 0;
    long worstStep = -1;
    double worstClose = 2.0;
    const long end = GetParam() == 9 ? cycle : (GetParam() + 1) * tenth;
    for (long k = GetParam() * tenth; k < end; k += 60) {
        const float t = model::stepTime(k);
        // Where nudging the frame's constants by a driver's error in sine and
        // cosine moves much of the model's own picture, no model can judge it.
        if (!model::judgeable(width, height, t, 1)) {
            ++illConditioned;
            continue;
        }
        ++judged;
        const model::Match m = model::compare(rgbOf(target.draw(t)), width, height, t);
        EXPECT_GT(m.closeFraction(), 0.999) << "at step " << k << ": " << m.close << " of " << m.pixels;
        EXPECT_EQ(m.off, 0) << "at step " << k << ": off by up to " << m.worst;
        if (m.closeFraction() < worstClose) {
            worstClose = m.closeFraction();
            worstStep = k;
        }
    }
    RecordProperty("judged", judged);
    RecordProperty("illConditioned", illConditioned);
    RecordProperty("worstStep", int(worstStep));
    RecordProperty("worstClose", std::to_string(worstClose));
    std::cout << judged << " moments judged, " << illConditioned << " ill-conditioned, worst at step " << worstStep
              << " with " << worstClose << " of the pixels within 1/255\n";
    std::ofstream(tallyFile(GetParam())) << judged << ' ' << illConditioned << '\n';
}

INSTANTIATE_TEST_SUITE_P(Tenths, WholeCycle, ::testing::Range(0, 10), [](const auto& info) {
    return "Steps" + std::to_string(info.param * 1800) + "To" + std::to_string(info.param == 9 ? 18001 : info.param * 1800 + 1799);
});

// Run after the ten tenths: the sweep is only a proof where most moments of
// the whole cycle can be judged.
TEST(WholeCycleTally, MostMomentsAreJudged)
{
    int judged = 0, illConditioned = 0;
    for (int tenth = 0; tenth < 10; ++tenth) {
        int j = -1, ill = -1;
        std::ifstream(tallyFile(tenth)) >> j >> ill;
        std::remove(tallyFile(tenth).c_str());  // the next tally takes a new sweep
        ASSERT_GE(j, 0) << "no tally of the tenth from step " << tenth * 1800 << " in " << tallyFile(tenth);
        judged += j;
        illConditioned += ill;
    }
    std::cout << judged << " moments judged, " << illConditioned << " ill-conditioned\n";
    EXPECT_GT(judged, illConditioned * 4);
}

} // namespace
