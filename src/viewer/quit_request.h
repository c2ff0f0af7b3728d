#pragma once

#include <functional>

namespace brisca {

// Ends the program: the event loop returns `status`.
void RequestQuit(int status);

// Tests see the request instead of ending their event loops; an empty
// handler restores the real one.
void SetQuitHandlerForTesting(std::function<void(int)> handler);

}  // namespace brisca
