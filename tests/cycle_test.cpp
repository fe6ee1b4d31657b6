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

TEST(WholeCycle, DrawsTheModelsPictureAtEverySixtiethStep)
{
    const int width = 160, height = 90;
    const long cycle = 18002;
    OffscreenTarget target(ombrix, width, height);
    int judged = 0, illConditioned = 0;
    long worstStep = -1;
    double worstClose = 2.0;
    for (long k = 0; k < cycle; k += 60) {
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

} // namespace
