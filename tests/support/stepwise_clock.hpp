// The animation clock's rule as it reads, one step at a time: the reference
// that the constant-time catch-up is checked and measured against.
#pragma once

#include "../../include/animation_clock.hpp"

inline AnimationAdvance stepByStep(sf::Time frameTime, sf::Time dt, sf::Time timePerFrame)
{
    std::int64_t steps = 0;
    while (frameTime > timePerFrame) {
        frameTime -= timePerFrame;
        if (dt.asSeconds() > 300)
            dt = sf::Time::Zero;
        else
            dt += timePerFrame;
        ++steps;
    }
    return {frameTime, dt, steps};
}
