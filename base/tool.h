// The edge of every command-line tool: runs the tool's body and turns an
// escaped failure into a diagnostic on standard error and exit status 1.
#pragma once

#include <functional>

namespace base {

// Runs `body` and returns its exit status. A failure it does not handle
// itself prints "{Kind}: {message}" on standard error and gives 1.
int run_tool(const std::function<int()>& body);

}  // namespace base
