/*
 * Process-wide flags behind BoxStop, where each stop saves the enclosing flags and restores them
 * when destroyed.
 */
#include "platform/forms/BoxStop.h"

namespace forms {

namespace {

bool offered = false, asked = false;

}  // namespace

BoxStop::BoxStop(bool offer) : outerOffer_(offered), outerAsked_(asked) {
  offered = offer;
  asked = false;
}

BoxStop::~BoxStop() {
  offered = outerOffer_;
  asked = outerAsked_;
}

bool BoxStop::Asked() const { return asked; }

bool BoxStopOffered() { return offered; }

void BoxStopTicked() {
  // A tick counts only while some stop offers the check.
  if (offered) asked = true;
}

}  // namespace forms
