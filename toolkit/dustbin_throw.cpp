/*
 * Runs a throw on two clocks: the piece spins and falls by its own actions, while the screen waits
 * and then does the landing. throwIn doesn't check the mouth itself, so callers ask reaches first.
 */
#include "toolkit/dustbin_throw.h"

#include <utility>

#include "engine/actions/action.h"
#include "toolkit/drag_tool.h"
#include "toolkit/screen_frame.h"

using namespace engine;

namespace toolkit {

bool DustbinThrow::reaches(const Node* piece) const {
    return piece->getBoundingBox().containsPoint(mouth);
}

void DustbinThrow::throwIn(ScreenFrame* screen, Sprite* piece,
                           std::function<void(Sprite*)> landed) const {
    if (holdTouchSeconds > 0)
        screen->HoldTouchOFF(holdTouchSeconds);
    piece->stopAllActions();
    if (markThrown)
        piece->setOpacity(kDone);
    if (shrinkTo > 0)
        piece->setScale(shrinkTo);
    piece->setPosition(from);
    piece->setLocalZOrder(z);
    // By default the fall ends at 0.3 s and the landing comes at 0.4 s, while the five turns would
    // take 1.5 s.
    piece->runAction(Spawn::create({Repeat::create(RotateBy::create(turnSeconds, 360), turns),
                                    MoveTo::create(fallSeconds, to)}));
    screen->runAction(
        Sequence::create({DelayTime::create(landSeconds),
                          CallFunc::create([piece, hide = hideOnLanding, parkIt = parkOnLanding,
                                            landed = std::move(landed)] {
                              if (hide)
                                  piece->setOpacity(0);
                              // Parking comes before the callback, so with parkOnLanding set,
                              // landed reads the parked position, not `to`.
                              if (parkIt)
                                  park(piece);
                              if (landed)
                                  landed(piece);
                          })}));
}

}  // namespace toolkit
