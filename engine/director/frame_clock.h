// Where the director's main loop reads time from. Tests and recorded
// sessions use a fixed step; a live desktop window may use the wall clock.
#pragma once

#include <chrono>

namespace engine {

class FrameClock {
  public:
    virtual ~FrameClock() = default;
    // Seconds since some fixed start.
    virtual double now() = 0;
};

class SteadyFrameClock final : public FrameClock {
  public:
    double now() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

// Advances only when told to.
class VirtualFrameClock final : public FrameClock {
  public:
    double now() override { return t_; }
    void advance(double seconds) { t_ += seconds; }

  private:
    double t_ = 0;
};

}  // namespace engine
