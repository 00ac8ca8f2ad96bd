// The owner-drawn list that the palette, viewpoint and room panels hold as
// their child FL: its design settings, and the late-bound calls the panels
// make on it by dispatch identifier. Every call carries on past a failure of
// the list, as the panels report nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/panels/KVSFL.h"
#include "platform/automation/Dispatch.h"
#include "platform/forms/Extender.h"
#include "platform/forms/UserControl.h"

namespace kevor::PanelFL {


// Events of the list the panels handle.
inline constexpr int kEvDblClick = 2;
inline constexpr int kEvMouseUp = 5;

// The design of a panel's list: all three share the dark background, a
// sunken border, Arial 8 and their own pointer; they differ in top, bar
// colour and row height.
struct Design {
  int top = 0;
  int32_t barColour = 0;
  int32_t rowHeight = 16;
};

struct List {
  std::shared_ptr<automation::Dispatch> object;  // the list itself
  forms::ExtenderRef extender;                   // its place in the panel, once sited
  Design design;
};

// Creates the list with its design; the panel's members work on it before
// the panel is placed anywhere.
List Create(const Design& design);
// Gives the list its window in the panel (scale pixels) at x 3 and the
// design's top; the design settings outlast the list's own start-up.
void Site(forms::UserControl& panel, List& list);

// Late-bound calls; a failing call changes nothing and returns nothing.
automation::Variant Call(automation::Dispatch& list, automation::DispId id, std::vector<automation::Variant> args = {});
automation::Variant Get(automation::Dispatch& list, automation::DispId id);
int32_t ListIndex(automation::Dispatch& list);  // -1 when it cannot be read
void SetListIndex(automation::Dispatch& list, int32_t index);
automation::Variant ItemData(automation::Dispatch& list, int32_t index);

}  // namespace kevor::PanelFL
