/*
 * Keeps the installer's single SetupState in a function-local static; ResetState overwrites it
 * with a fresh default one.
 */
#include "installer/setup/SetupState.h"

namespace pkstub {

const char* const HotlineNumber = "0800 5683 7469";
const char* const MakerWebAddress = "http://www.kevor.example/";

namespace {
SetupState& Instance() {
  static SetupState state;
  return state;
}
}  // namespace

SetupState& State() { return Instance(); }
void ResetState() { Instance() = SetupState{}; }

}  // namespace pkstub
