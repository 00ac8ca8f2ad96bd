// Work run on a thread of its own with a large stack while the caller
// waits: the layout engine recurses once per level of a page's nesting.
#pragma once

#include <functional>

namespace browser {

// Runs `work` there and returns when it is done; an exception it throws is
// thrown again here. Work started from inside such work runs at once.
void OnLargeStack(const std::function<void()>& work);

}  // namespace browser
