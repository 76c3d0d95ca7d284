/*
 * Keeps one pointer to the host's ContentArrival and, while none is set, answers with a built-in
 * one that reports every part ready.
 */
#include "platform/content_arrival.h"

namespace platform {
namespace {

class AllHere final : public ContentArrival {
  public:
    bool ready(const std::string&) const override { return true; }
    void want(const std::string&) override {}
};

AllHere gAllHere;
// Borrowed, not owned: nothing here deletes it.
ContentArrival* gArrival = nullptr;

}  // namespace

ContentArrival& contentArrival() {
    return gArrival ? *gArrival : gAllHere;
}

void setContentArrival(ContentArrival* arrival) {
    gArrival = arrival;
}

}  // namespace platform
