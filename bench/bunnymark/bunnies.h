// What the desktop and the web BunnyMark share: the bunny picture, the
// bunnies' physics and the report line.
//   bunnymark count=N mean_ms=… p95_ms=… draw_calls=… cpu_ns_per_sprite=… path=scene|raw
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace bunnymark {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 768, kHeight = 1024;
constexpr int kBunnyW = 26, kBunnyH = 37;
constexpr float kGravity = 0.75f;

// A white bunny with pink ears and dark eyes, premultiplied RGBA.
inline std::vector<std::uint8_t> bunnyPixels() {
    std::vector<std::uint8_t> px(kBunnyW * kBunnyH * 4, 0);
    const auto inEllipse = [](float x, float y, float cx, float cy, float rx, float ry) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    for (int y = 0; y < kBunnyH; ++y) {
        for (int x = 0; x < kBunnyW; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            std::uint8_t r = 0, g = 0, b = 0, a = 0;
            const bool ear = inEllipse(fx, fy, 8.5f, 7, 3, 7) || inEllipse(fx, fy, 17.5f, 7, 3, 7);
            const bool innerEar =
                inEllipse(fx, fy, 8.5f, 7.5f, 1.3f, 5) || inEllipse(fx, fy, 17.5f, 7.5f, 1.3f, 5);
            const bool head = inEllipse(fx, fy, 13, 18, 8, 6.5f);
            const bool body = inEllipse(fx, fy, 13, 29, 10, 8);
            const bool eye =
                inEllipse(fx, fy, 10, 17, 1.2f, 1.5f) || inEllipse(fx, fy, 16, 17, 1.2f, 1.5f);
            if (ear || head || body)
                r = g = b = a = 255;
            if (innerEar) {
                r = 255;
                g = 170;
                b = 190;
            }
            if (eye)
                r = g = b = 30;
            const std::size_t i = static_cast<std::size_t>(y * kBunnyW + x) * 4;
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
            px[i + 3] = a;
        }
    }
    return px;
}

struct Rng {
    std::uint32_t s = 2463534242u;
    float next() {  // 0..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
    }
};

// The bunnies' state, kept apart from the nodes as a game would.
struct Bunnies {
    std::vector<float> x, y, vx, vy, rot, spin;
    Rng rng;

    explicit Bunnies(std::size_t n) : x(n), y(n), vx(n), vy(n), rot(n), spin(n) {
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = rng.next() * kWidth;
            y[i] = kHeight - rng.next() * 100;
            vx[i] = rng.next() * 10;
            vy[i] = (rng.next() - 0.5f) * 10;
            rot[i] = 0;
            spin[i] = (rng.next() - 0.5f) * 6;
        }
    }
    // One fixed step: gravity pulls down (y is up), the floor bounces with
    // a random kick, the side walls reflect.
    void step(std::size_t i) {
        x[i] += vx[i];
        y[i] += vy[i];
        vy[i] -= kGravity;
        if (x[i] > kWidth) {
            vx[i] = -vx[i];
            x[i] = kWidth;
        } else if (x[i] < 0) {
            vx[i] = -vx[i];
            x[i] = 0;
        }
        if (y[i] < 0) {
            vy[i] *= -0.85f;
            y[i] = 0;
            if (rng.next() > 0.5f)
                vy[i] += rng.next() * 6;
        } else if (y[i] > kHeight) {
            vy[i] = 0;
            y[i] = kHeight;
        }
        rot[i] += spin[i];
    }
    // Dropped from near the ceiling, the bunnies lose height bounce by
    // bounce for hundreds of steps, and what the rasteriser has to do drifts
    // with them (at 100,000, from 98 to 65 ms a frame). Measured frames
    // start from the settled population, so their spread is the frames',
    // not the fall's.
    void settle(int steps = kSettleSteps) {
        for (int s = 0; s < steps; ++s)
            for (std::size_t i = 0; i < x.size(); ++i) step(i);
    }
    static constexpr int kSettleSteps = 1200;
};

struct Sample {
    double frameMs;
    double cpuNs;
    std::size_t drawCalls;
    double updateNs = 0;  // scene path: the game's part (physics, setPosition, setRotation)
    double gatherNs = 0;  // scene path: visit, transforms, batch filling
};

// The middle value: a frame the scheduler took the CPU from (the GL's
// software rasteriser runs on the same cores) must not move the CPU figure.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Mean and 95th percentile of a series.
inline std::pair<double, double> meanAndP95(std::vector<double> v) {
    if (v.empty())
        return {0, 0};
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    std::sort(v.begin(), v.end());
    return {mean, v[std::min(v.size() - 1, v.size() * 95 / 100)]};
}

// The report line, without a newline.
inline std::string reportLine(std::size_t count, bool raw, const std::vector<Sample>& samples) {
    if (samples.empty())
        return "bunnymark count=" + std::to_string(count) + " frames=0";
    std::vector<double> ms, cpu, update, gather;
    const auto n = static_cast<double>(count);
    for (const Sample& s : samples) {
        ms.push_back(s.frameMs);
        cpu.push_back(s.cpuNs / n);
        update.push_back(s.updateNs / n);
        gather.push_back(s.gatherNs / n);
    }
    const auto [mean, p95] = meanAndP95(ms);
    char line[512];
    int used = std::snprintf(
        line, sizeof line,
        "bunnymark count=%zu mean_ms=%.3f p95_ms=%.3f draw_calls=%zu cpu_ns_per_sprite=%.1f "
        "path=%s frames=%zu",
        count, mean, p95, samples.back().drawCalls, median(cpu), raw ? "raw" : "scene",
        samples.size());
    if (!raw && used > 0 && static_cast<std::size_t>(used) < sizeof line) {
        std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used),
                      " update_ns=%.1f visit_ns=%.1f", median(update), median(gather));
    }
    return line;
}

inline void report(std::size_t count, bool raw, const std::vector<Sample>& samples) {
    if (!samples.empty())
        std::printf("%s\n", reportLine(count, raw, samples).c_str());
}

}  // namespace bunnymark
