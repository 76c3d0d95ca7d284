// Parts of the content that arrive while the game runs. On the desktop and
// phones everything is there from the start; the web version downloads each
// room's content after the first frame, so room selection asks whether a
// room's part is here before it opens it, and says which one the player
// wants, so that it comes next.
#pragma once

#include <string>

namespace platform {

class ContentArrival {
  public:
    virtual ~ContentArrival() = default;
    // True once the named part ("living", "kitchen", "garden", ...) and
    // whatever it needs can be used.
    virtual bool ready(const std::string& part) const = 0;
    // The player asked for it: it is fetched before the other parts.
    virtual void want(const std::string& part) = 0;
};

// The host's, or one for which everything is ready.
ContentArrival& contentArrival();
// A host that downloads content sets its own; nullptr restores the default.
void setContentArrival(ContentArrival* arrival);

}  // namespace platform
