// The shipped fragment program across one whole animation cycle: off-screen,
// at a small size, every 60th step of the 18002, against the model.

#include "../include/ombrix"
#include "model.hpp"
#include "support/offscreen.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

const auto* const display = ::testing::AddGlobalTestEnvironment(new OffscreenDisplay);

// The cycle in tenths, each a test of its own, so that a run reports its
// progress as each tenth passes.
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
    // The sweep is only a proof where most moments can be judged.
    EXPECT_GT(judged, illConditioned * 4);
}

INSTANTIATE_TEST_SUITE_P(Tenths, WholeCycle, ::testing::Range(0, 10), [](const auto& info) {
    return "Steps" + std::to_string(info.param * 1800) + "To" + std::to_string(info.param == 9 ? 18001 : info.param * 1800 + 1799);
});

} // namespace
