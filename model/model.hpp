// A CPU model of the fractal, in single precision, written from the algorithm
// independently of the shipped fragment program. Built without fused
// multiply-add so that every operation rounds as the steps read.
#pragma once

#include <cstdint>
#include <vector>

namespace model {

// The values every pixel of one frame shares.
struct Frame {
    float tm, tm2;
    float msptX, msptY;
    float a, C, S, C2, S2, Z, m;
};

Frame frame(float time);

// The three decayed sums: over 120, 119 and 118 rounds.
struct Sums {
    float R, RR, RRR;
};

// `x`, `y` are window coordinates with the origin at the lower-left corner
// (pixel centres at half-integers), as the fragment program sees them.
Sums sums(const Frame& f, float x, float y, float width, float height);

// Triangle wave of period 2 folding a sum into [0, 1].
float fold(float x);

// True when a sum lies so close to an odd integer, where the fold jumps from 1
// to 0, that rounding differences may put it on either side.
bool nearJump(float x);

// The frame's constants as a driver may compute them: GLSL leaves the
// precision of sin and cos to the implementation, and Mesa's software driver
// is off from the correctly rounded values by up to about 30 units in the
// last place (measured on C, S, C2, S2, Z and a). Each of the `nudges`
// patterns moves C, S, C2, S2 and Z by 32 units in the last place, the bits
// of the pattern giving the directions.
constexpr int nudges = 32;
Frame nudged(const Frame& f, int pattern);

// The fraction of sampled pixels (every stride-th of every stride-th row)
// whose colour moves by more than 1/255 when the constants are nudged. Near
// zero at most moments; large near a bifurcation of the picture, where no
// model can predict a driver's pixels from its own sines and cosines.
double sensitivity(int width, int height, float time, int stride);

// True when the model can judge the picture at this moment pixel by pixel:
// the nudge moves at most 1% of the sampled pixels.
bool judgeable(int width, int height, float time, int stride);

struct Rgb {
    std::uint8_t r, g, b;
};

// The colour of a pixel with these sums, as an 8-bit framebuffer stores it.
Rgb colour(const Sums& s);

// Compares an image (rows from the top, RGB, tightly packed) with the model.
struct Match {
    long pixels = 0;      // pixels compared
    long close = 0;       // every channel within 1/255
    long exempt = 0;      // off, but a sum of that pixel sits on a fold's jump
    long sensitive = 0;   // off, but nudged constants move the model's own colour too
    long off = 0;         // off and explained by neither
    int worst = 0;        // largest channel difference among the `off` pixels

    double closeFraction() const { return pixels ? double(close) / double(pixels) : 0.0; }
};

// Rows [first, end) of an image.
struct Rows {
    int first;
    int end;
};

// `stride` > 1 compares only every stride-th pixel of every stride-th row;
// `rows`, where given, only those rows.
Match compare(const std::vector<std::uint8_t>& rgb, int width, int height, float time, int stride = 1);
Match compare(const std::vector<std::uint8_t>& rgb, int width, int height, float time, int stride, Rows rows);

// For each row of the image, its pixels within 1/255 of the model.
std::vector<long> closeByRow(const std::vector<std::uint8_t>& rgb, int width, int height, float time);

// The animation time sent after `k` steps of 16666 microseconds, converted to
// single-precision seconds as the clock converts it.
float stepTime(long k);

// The step in [from, to] whose picture matches the image best, judged on every
// stride-th pixel of every stride-th row (of `rows`, where given).
long nearestStep(const std::vector<std::uint8_t>& rgb, int width, int height, long from, long to, int stride);
long nearestStep(const std::vector<std::uint8_t>& rgb, int width, int height, long from, long to, int stride,
                 Rows rows);

// The image the model predicts (rows from the top, RGB).
std::vector<std::uint8_t> render(int width, int height, float time);

// The program's icon: the picture at `time` on a square window of `size`
// pixels, each the average of a 4x4 grid of model pixels, so that the finest
// rings blend instead of breaking into noise at small sizes.
std::vector<std::uint8_t> icon(int size, float time);

} // namespace model
