// A check "no more boxes of this page" that the boxes shown during one piece
// of work offer when its caller asks for it: the caller holds a BoxStop for
// the work's length, a box shows the check while BoxStopOffered() and
// reports a tick through BoxStopTicked(). Process-wide, so that boxes of a
// control library answer a caller in the program.
#pragma once

namespace forms {

class BoxStop {
 public:
  explicit BoxStop(bool offer);
  ~BoxStop();
  BoxStop(const BoxStop&) = delete;
  BoxStop& operator=(const BoxStop&) = delete;
  // Whether the person ticked the check in a box shown meanwhile.
  bool Asked() const;

 private:
  bool outerOffer_, outerAsked_;
};

bool BoxStopOffered();
void BoxStopTicked();

}  // namespace forms
