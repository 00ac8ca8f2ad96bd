// For long work on the message loop's thread that lets input through often
// (a row of a photo): what DoEvents does, less painting and presenting,
// which need to run only once a frame's time has passed.
#pragma once

namespace win {

// Device input, wait sources, posted messages and due timers handled as
// DoEvents handles them; no paint pass, nothing presented. True when
// anything ran.
bool PumpInput();

}  // namespace win
