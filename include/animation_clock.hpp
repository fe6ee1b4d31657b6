// The animation clock's stepping rule.
//
// Real time is consumed in whole fixed steps. Each step advances the animation
// time by one step, except that once the animation time, read in
// single-precision seconds, has passed 300 it goes back to zero instead. A
// remainder of exactly one step is carried, not consumed.
//
// The outcome of any number of steps is computed in constant time, so a stall
// of any length (a suspended machine may owe millions of steps) costs no more
// than a single frame's worth.
#pragma once

#include <SFML/System/Time.hpp>

#include <cstdint>

struct AnimationAdvance {
    sf::Time frameTime;  // real time left over for the next pass
    sf::Time dt;         // animation time after the last step
    std::int64_t steps;  // steps run in this pass
};

// True when the animation time is due to go back to zero at the next step.
inline bool animationWraps(sf::Time dt)
{
    return dt.asSeconds() > 300;
}

// The smallest microsecond count that wraps. The test is monotonic in the
// count, so a binary search finds it once.
inline std::int64_t wrapThreshold()
{
    static const std::int64_t threshold = [] {
        std::int64_t low = 0;               // never wraps
        std::int64_t high = INT64_C(1) << 40;  // always wraps
        while (high - low > 1) {
            const std::int64_t mid = low + (high - low) / 2;
            (animationWraps(sf::microseconds(mid)) ? high : low) = mid;
        }
        return high;
    }();
    return threshold;
}

// Runs every step owed by `frameTime` (strictly more than one step is needed
// for a step to run) starting from animation time `dt`.
inline AnimationAdvance advanceAnimation(sf::Time frameTime, sf::Time dt, sf::Time timePerFrame)
{
    const std::int64_t step = timePerFrame.asMicroseconds();
    const std::int64_t owed = frameTime.asMicroseconds();
    if (owed <= step)
        return {frameTime, dt, 0};

    const std::int64_t steps = (owed - 1) / step;
    const sf::Time left = sf::microseconds(owed - steps * step);

    // Steps that only add before the one that wraps.
    const std::int64_t threshold = wrapThreshold();
    const std::int64_t now = dt.asMicroseconds();
    const std::int64_t adding = now >= threshold ? 0 : (threshold - now + step - 1) / step;
    if (steps <= adding)
        return {left, sf::microseconds(now + steps * step), steps};

    // From zero, the cycle adds until it reaches the threshold, then wraps.
    const std::int64_t cycle = (threshold + step - 1) / step + 1;
    const std::int64_t afterWrap = (steps - adding - 1) % cycle;
    return {left, sf::microseconds(afterWrap * step), steps};
}
