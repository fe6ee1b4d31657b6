// The animation clock: whole fixed steps of 16666 microseconds, a strict
// comparison, a wrap to zero after 300 seconds, and any stall caught up in
// one computation that agrees with stepping one at a time.

#include "../include/animation_clock.hpp"
#include "support/stepwise_clock.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

// A sixtieth of a second is 16666.67 microseconds and the fraction is dropped, so 60 steps make
// 999960, 40 short of a second.
const sf::Time step = sf::seconds(1.f / 60.f);

TEST(AnimationClock, StepIsTheTruncatedSinglePrecisionSixtieth)
{
    EXPECT_EQ(step.asMicroseconds(), 16666);
}

TEST(AnimationClock, ConsumesWholeStepsAndCarriesTheRest)
{
    struct Case {
        const char* what;
        // A step is taken only while more than 16666 is left: 50000 falls to 33334, 16668 and then
        // 2, three steps, but 33332 falls to 16666 and stops after one.
        std::int64_t received, carried, steps;
    } cases[] = {
        {"nothing", 0, 0, 0},
        {"less than a step", 16665, 16665, 0},
        {"exactly one step is carried, not consumed", 16666, 16666, 0},
        {"one microsecond over a step", 16667, 1, 1},
        {"exactly two steps", 33332, 16666, 1},
        {"50 ms", 50000, 2, 3},
        {"a 2 s stall", 2000000, 80, 120},
    };
    for (const Case& c : cases) {
        const AnimationAdvance a = advanceAnimation(sf::microseconds(c.received), sf::Time::Zero, step);
        EXPECT_EQ(a.steps, c.steps) << c.what;
        EXPECT_EQ(a.frameTime.asMicroseconds(), c.carried) << c.what;
        // Holds because each case starts from zero and the longest, 120 steps, ends far short of
        // the wrap.
        EXPECT_EQ(a.dt.asMicroseconds(), c.steps * 16666) << c.what;
    }
}

TEST(AnimationClock, SendsEveryMultipleOfTheStepUpTo18001ThenZeroThenOneStep)
{
    sf::Time dt = sf::Time::Zero;
    sf::Time largest = sf::Time::Zero;
    for (std::int64_t k = 1; k <= 18001; ++k) {
        // One microsecond over a step forces exactly one step. That microsecond is then dropped,
        // since only `dt` is handed on.
        dt = advanceAnimation(step + sf::microseconds(1), dt, step).dt;
        ASSERT_EQ(dt.asMicroseconds(), k * 16666) << "step " << k;
        largest = std::max(largest, dt);
    }
    // Why 18001 is the last: 18000 steps are 299988000 microseconds, not yet over 300 seconds, so
    // one more is added; 300004666 is over, so the next step gives zero.
    EXPECT_EQ(largest.asMicroseconds(), 300004666);
    EXPECT_GT(largest.asSeconds(), 300.f);
    EXPECT_LE(sf::microseconds(18000 * 16666).asSeconds(), 300.f);

    dt = advanceAnimation(step + sf::microseconds(1), dt, step).dt;
    EXPECT_EQ(dt, sf::Time::Zero);
    dt = advanceAnimation(step + sf::microseconds(1), dt, step).dt;
    EXPECT_EQ(dt.asMicroseconds(), 16666);
}

TEST(AnimationClock, OneCycleIs18002StepsAnd300021332Microseconds)
{
    const std::int64_t cycle = 18002 * 16666;
    EXPECT_EQ(cycle, 300021332);
    // A whole cycle of real time (plus the step that is always carried)
    // brings the animation back to where it was.
    for (std::int64_t k : {0, 1, 17000, 18001}) {
        // The extra 16666 stays in the frame time, so exactly 18002 steps are consumed, the one to
        // zero included.
        const AnimationAdvance a = advanceAnimation(sf::microseconds(cycle + 16666), sf::microseconds(k * 16666), step);
        EXPECT_EQ(a.steps, 18002);
        EXPECT_EQ(a.dt.asMicroseconds(), k * 16666) << "from step " << k;
        EXPECT_EQ(a.frameTime.asMicroseconds(), 16666);
    }
}

void expectSameAsSteppingOneAtATime(std::int64_t received, std::int64_t from)
{
    const AnimationAdvance want = stepByStep(sf::microseconds(received), sf::microseconds(from), step);
    const AnimationAdvance got = advanceAnimation(sf::microseconds(received), sf::microseconds(from), step);
    EXPECT_EQ(got.frameTime, want.frameTime) << received << " us from " << from;
    EXPECT_EQ(got.dt, want.dt) << received << " us from " << from;
    EXPECT_EQ(got.steps, want.steps) << received << " us from " << from;
}

TEST(AnimationClock, CatchUpAgreesWithSteppingOneAtATimeAroundTheWrap)
{
    std::vector<std::int64_t> from;
    for (std::int64_t k = 0; k <= 18001; k += 97)
        from.push_back(k * 16666);
    for (std::int64_t k = 17900; k <= 18001; ++k)  // every position around the wrap
        from.push_back(k * 16666);
    from.push_back(5);              // off the step grid
    from.push_back(300004666 + 9);  // already past the wrap

    // 300021332 is exactly a cycle, so its last step is carried and 18001 are taken; one
    // microsecond more takes all 18002 and carries 1.
    for (std::int64_t received : {0, 1, 16665, 16666, 16667, 33332, 33333, 50000, 2000000, 300021332, 300021333})
        for (std::int64_t f : from)
            expectSameAsSteppingOneAtATime(received, f);

    // The fixed seed repeats the same cases on each run. Stalls stay under 40 seconds, at most
    // 2400 steps, so only a late start crosses the wrap.
    std::mt19937_64 random(2026);
    for (int i = 0; i < 2000; ++i)
        expectSameAsSteppingOneAtATime(std::int64_t(random() % 40000000), std::int64_t(random() % 18002) * 16666);
}

TEST(AnimationClock, CatchesUpStallsOfAnHourAndThirtyDaysLikeSteppingOneAtATime)
{
    // An hour is 216008 steps with 10672 microseconds over, 16 steps short of twelve cycles: a
    // start at 17990 must end at 17974.
    const std::int64_t hour = INT64_C(3600000000);
    for (std::int64_t k : {0, 9000, 17990, 18001})
        expectSameAsSteppingOneAtATime(hour, k * 16666);
    for (std::int64_t k : {0, 18001})
        expectSameAsSteppingOneAtATime(30 * 24 * hour + 12345, k * 16666);
}

} // namespace
