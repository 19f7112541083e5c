// What a window shows while its program waits for a server, read from the
// screen of a test's own X server: the window drawn whole (a painted ground
// with ink in each band where a control or the waiting text stands), looked
// at while the server the test holds silent still has the program's
// connection. Test support only.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testkit/x_display.h"

namespace testkit {

// Dark pixels among light ones: text drawn on a painted ground. Neither an
// unpainted (black) window nor an empty panel passes.
bool ShowsText(const std::vector<uint32_t>& pixels);

struct WaitingBand {
  const char* what;       // named in a failure ("the wait line")
  XDisplay::Rect place;   // in the client area, below the menu bar
};

// Looks at window `id` until every band shows text in one look taken while
// `waiting` holds before and after it, at most `bound` long. The window is
// first moved almost off the screen and back, so the look finds only what
// the program drew while it waited. The menu bar
// is what the window's height exceeds `clientHeight` by (the client area
// the form declares). `over`, when given, says the wait looked for can no
// longer come (the look ends then). The failure says which band was
// missing, what its pixels were and whether the program still waited.
// Meant for a server started with XDisplay::Pictures::kNone.
::testing::AssertionResult ShowsWhileWaiting(const XDisplay& x, const std::string& id, int clientHeight,
                                             const std::vector<WaitingBand>& bands,
                                             const std::function<bool()>& waiting,
                                             std::chrono::milliseconds bound = std::chrono::seconds(15),
                                             const std::function<bool()>& over = {});

}  // namespace testkit
