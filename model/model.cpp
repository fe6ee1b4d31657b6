/*
 * Computes the picture on the CPU and measures how well an image agrees with it. A time becomes a
 * Frame, a Frame and a pixel's centre become three sums, and folding the sums gives the colour;
 * rendering, comparing and the search for a step all take this path. A Frame is made once per
 * picture and only read afterwards, and nothing is kept between calls. Comparing also uses nudged
 * copies of the Frame, to tell pixels that are wrong from pixels that no model could settle.
 */
#include "model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace model {

Frame frame(float time)
{
    Frame f;
    const float ft = time + 360.1f;
    f.tm = ft * 0.1f;
    f.tm2 = ft * 0.3f;
    const float tm = f.tm;
    const float sx = std::sin(tm) + std::cos(tm * 0.2f) + std::sin(tm * 0.5f) + std::cos(tm * -0.4f) +
                     std::sin(tm * 1.3f);
    const float sy = std::cos(tm) + std::sin(tm * 0.1f) + std::cos(tm * 0.8f) + std::sin(tm * -1.1f) +
                     std::cos(tm * 1.5f);
    f.msptX = (sx + 1.0f) * 0.35f;
    f.msptY = (sy + 1.0f) * 0.35f;
    f.a = (1.0f - f.msptX) * 0.5f;
    f.C = std::cos(f.tm2 * 0.03f + f.a * 0.01f) * 1.1f;
    f.S = std::sin(f.tm2 * 0.033f + f.a * 0.23f) * 1.1f;
    f.C2 = std::cos(f.tm2 * 0.024f + f.a * 0.23f) * 3.1f;
    f.S2 = std::sin(f.tm2 * 0.03f + f.a * 0.01f) * 3.3f;
    f.Z = 0.4f + f.msptY * 0.3f;
    // This takes the plain time, not the shifted ft: at time 0 it is 0.99, and it stays between
    // 0.987 and 0.993.
    f.m = 0.99f + std::sin(time * 0.03f) * 0.003f;
    return f;
}

// Follows two points, v and w, from the same start through 120 rounds. Each round brings a point
// outside the unit circle inside it, adds both squared lengths to the sums, then turns, scales and
// shifts each point by its own constants.
Sums sums(const Frame& f, float x, float y, float width, float height)
{
    // The shorter side spans 30 units around the centre, whatever the window's size. At 1920x1080
    // the left edge lies at -960 / 1080 * 30, about -26.7.
    const float scale = std::min(height, width);
    float vx = (x - width / 2.0f) / scale * 30.0f;
    float vy = (y - height / 2.0f) / scale * 30.0f;
    float wx = vx;
    float wy = vy;
    const float m = f.m;
    Sums s{0.0f, 0.0f, 0.0f};
    const int l = 120;
    for (int i = 0; i < l; ++i) {
        float r = vx * vx + vy * vy;
        float r2 = wx * wx + wy * wy;
        if (r > 1.0f) {
            // The inverse serves both as the factor and as the new squared length: a point with
            // squared length 4 is multiplied by 0.25 and ends with squared length 0.25.
            r = 1.0f / r;
            vx = vx * r;
            vy = vy * r;
        }
        if (r2 > 1.0f) {
            r2 = 1.0f / r2;
            wx = wx * r2;
            wy = wy * r2;
        }
        // What was summed before decays by m twice a round, so late rounds weigh most; r decays
        // once and r2 not at all in its own round.
        s.R = (s.R * m + r) * m + r2;
        // The last round reaches R alone and the one before it R and RR, so RR and RRR equal R as
        // it stood one and two rounds earlier.
        if (i < l - 1)
            s.RR = (s.RR * m + r) * m + r2;
        if (i < l - 2)
            s.RRR = (s.RRR * m + r) * m + r2;
        // Both new coordinates need both old ones, so they are held apart until all four are
        // computed.
        const float nvx = (vx * f.C + vy * -f.S) * f.Z + 0.033f;
        const float nvy = (vx * f.S + vy * f.C) * f.Z + 0.14f;
        const float nwx = (wx * f.C2 + wy * -f.S2) * f.Z + -0.023f;
        const float nwy = (wx * f.S2 + wy * f.C2) * f.Z + -0.22f;
        vx = nvx;
        vy = nvy;
        wx = nwx;
        wy = nwy;
    }
    return s;
}

// For example 0.3 gives 0.3, 1.3 gives 0.7 and 2.3 gives 0.3 again. The comparison is strict, so
// an exact odd integer gives 0 while values just beside it give nearly 1.
float fold(float x)
{
    const float fr = x - std::floor(x);
    const float mod2 = x - 2.0f * std::floor(x / 2.0f);
    return mod2 > 1.0f ? 1.0f - fr : fr;
}

bool nearJump(float x)
{
    // The odd integer in the middle of the period holding x: 10.9 lies in [10, 12), which gives 11
    // and an allowance of about 0.00034.
    const float odd = 2.0f * std::floor(x / 2.0f) + 1.0f;
    // A sum of 240 decayed terms is off by at most a few hundred units in
    // its last place between two faithful single-precision evaluations.
    return std::fabs(x - odd) <= 256.0f * std::max(1.0f, odd) * 1.1920929e-7f;
}

Frame nudged(const Frame& f, int pattern)
{
    // Each nextafter goes to the neighbouring float, so 32 of them make 32 units in the last
    // place. Pattern 5, binary 00101, moves C and C2 up and S, S2 and Z down.
    const auto move = [pattern](float x, int bit) {
        const float towards = (pattern >> bit) & 1 ? INFINITY : -INFINITY;
        for (int i = 0; i < 32; ++i)
            x = std::nextafter(x, towards);
        return x;
    };
    Frame g = f;
    g.C = move(f.C, 0);
    g.S = move(f.S, 1);
    g.C2 = move(f.C2, 2);
    g.S2 = move(f.S2, 3);
    g.Z = move(f.Z, 4);
    return g;
}

static std::uint8_t unorm8(float c)
{
    // Rounds to nearest, halves upwards: 0.5 becomes 127.5 and then 128. Clamping first keeps the
    // result within a byte.
    return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

Rgb colour(const Sums& s)
{
    // Red comes from the shortest sum and blue from the longest.
    return {unorm8(fold(s.RRR)), unorm8(fold(s.RR)), unorm8(fold(s.R))};
}

// The sums of the pixel in column `col` of row `row`, rows counted from the
// top as images store them.
static Sums pixelSums(const Frame& f, int col, int row, int width, int height)
{
    // The sums count y from the bottom, so the row is flipped: row 0 of 1080 is sampled at y =
    // 1079.5, its pixel centre.
    return sums(f, float(col) + 0.5f, float(height - 1 - row) + 0.5f, float(width), float(height));
}

static Rgb pixelOf(const std::vector<std::uint8_t>& rgb, int col, int row, int width)
{
    // Widening before multiplying keeps the index of a large image from overflowing int. The
    // caller must pass a pixel that lies within the image.
    const std::uint8_t* p = &rgb[(std::size_t(row) * std::size_t(width) + std::size_t(col)) * 3];
    return {p[0], p[1], p[2]};
}

static int distance(Rgb a, Rgb b)
{
    // Bytes are promoted to int before subtracting, so the differences can be negative.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

static std::vector<Frame> allNudged(const Frame& f)
{
    std::vector<Frame> moved;
    for (int p = 0; p < nudges; ++p)
        moved.push_back(nudged(f, p));
    return moved;
}

// True when some nudge of the constants moves the model's colour `c` of this
// pixel by more than 1/255.
static bool illConditioned(const std::vector<Frame>& moved, int col, int row, int width, int height, Rgb c)
{
    // Stops at the first nudge that matters; a steady pixel costs all 32 evaluations.
    for (const Frame& g : moved)
        if (distance(colour(pixelSums(g, col, row, width, height)), c) > 1)
            return true;
    return false;
}

// The stride must be at least 1 for the loops to advance. With no pixel sampled the result is 0 /
// 0, not a number, which judgeable answers with false.
double sensitivity(int width, int height, float time, int stride)
{
    const Frame f = frame(time);
    const std::vector<Frame> moved = allNudged(f);
    long sampled = 0;
    long changed = 0;
    for (int row = 0; row < height; row += stride) {
        for (int col = 0; col < width; col += stride) {
            ++sampled;
            changed += illConditioned(moved, col, row, width, height, colour(pixelSums(f, col, row, width, height)));
        }
    }
    return double(changed) / double(sampled);
}

bool judgeable(int width, int height, float time, int stride)
{
    return sensitivity(width, height, time, stride) <= 0.01;
}

Match compare(const std::vector<std::uint8_t>& rgb, int width, int height, float time, int stride)
{
    return compare(rgb, width, height, time, stride, {0, height});
}

// Puts each sampled pixel in exactly one of four counts. The tests run from cheap to dear, so the
// nudged frames are tried only on pixels that nothing else accounts for. Sampling starts at
// rows.first, so another first row may select other rows; the range must lie within the image.
Match compare(const std::vector<std::uint8_t>& rgb, int width, int height, float time, int stride, Rows rows)
{
    const Frame f = frame(time);
    const std::vector<Frame> moved = allNudged(f);
    Match result;
    for (int row = rows.first; row < rows.end; row += stride) {
        for (int col = 0; col < width; col += stride) {
            const Sums s = pixelSums(f, col, row, width, height);
            const Rgb want = colour(s);
            const int diff = distance(want, pixelOf(rgb, col, row, width));
            ++result.pixels;
            if (diff <= 1) {
                ++result.close;
            } else if (nearJump(s.R) || nearJump(s.RR) || nearJump(s.RRR)) {
                ++result.exempt;
            } else if (illConditioned(moved, col, row, width, height, want)) {
                ++result.sensitive;
            } else {
                ++result.off;
                result.worst = std::max(result.worst, diff);
            }
        }
    }
    return result;
}

float stepTime(long k)
{
    // The product is formed in integers, so rounding does not build up from step to step: 60 steps
    // are 999960 microseconds, or 0.99996 seconds.
    return float(k * 16666L) / 1000000.f;
}

// Pixels of the sample within 1/255 of the model.
static long closePixels(const std::vector<std::uint8_t>& rgb, int width, int height, float time, int stride,
                        Rows rows)
{
    const Frame f = frame(time);
    long close = 0;
    for (int row = rows.first; row < rows.end; row += stride)
        for (int col = 0; col < width; col += stride)
            close += distance(colour(pixelSums(f, col, row, width, height)), pixelOf(rgb, col, row, width)) <= 1;
    return close;
}

std::vector<long> closeByRow(const std::vector<std::uint8_t>& rgb, int width, int height, float time)
{
    std::vector<long> close;
    // One-row ranges at stride 1 put the count of row i at index i.
    for (int row = 0; row < height; ++row)
        close.push_back(closePixels(rgb, width, height, time, 1, {row, row + 1}));
    return close;
}

long nearestStep(const std::vector<std::uint8_t>& rgb, int width, int height, long from, long to, int stride)
{
    return nearestStep(rgb, width, height, from, to, stride, {0, height});
}

long nearestStep(const std::vector<std::uint8_t>& rgb, int width, int height, long from, long to, int stride,
                 Rows rows)
{
    long best = from;
    // Any count beats -1, so the first step is taken even if no pixel matches. The strict
    // comparison below keeps the earliest of equal steps, and an empty range returns `from`.
    long bestClose = -1;
    for (long k = from; k <= to; ++k) {
        const long close = closePixels(rgb, width, height, stepTime(k), stride, rows);
        if (close > bestClose) {
            best = k;
            bestClose = close;
        }
    }
    return best;
}

std::vector<std::uint8_t> render(int width, int height, float time)
{
    const Frame f = frame(time);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(std::size_t(width) * std::size_t(height) * 3);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const Rgb c = colour(pixelSums(f, col, row, width, height));
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return rgb;
}

std::vector<std::uint8_t> icon(int size, float time)
{
    constexpr int kSamples = 4;
    const int big = size * kSamples;
    // The view scales with the window, so the larger picture shows the same part of the fractal.
    const std::vector<std::uint8_t> fine = render(big, big, time);
    std::vector<std::uint8_t> picture(std::size_t(size) * std::size_t(size) * 3);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const std::size_t y = std::size_t(row * kSamples + sy);
                        const std::size_t x = std::size_t(col * kSamples + sx);
                        sum += fine[(y * std::size_t(big) + x) * 3 + std::size_t(channel)];
                    }
                }
                const int n = kSamples * kSamples;
                // Adding half of n rounds to nearest: a sum of 40 gives 48 / 16 = 3. The largest
                // sum, 4080, gives 255 and fits a byte.
                picture[(std::size_t(row) * std::size_t(size) + std::size_t(col)) * 3 + std::size_t(channel)] =
                    std::uint8_t((sum + n / 2) / n);
            }
        }
    }
    return picture;
}

} // namespace model
