// The edge of every command-line tool: runs the tool's body and turns an
// escaped failure into a diagnostic on standard error and exit status 1.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace base {

// Runs `body` and returns its exit status. A failure it does not handle
// itself prints "{Kind}: {message}" on standard error and gives 1.
int run_tool(const std::function<int()>& body);

// A failure's message in the program's own words: an Error's message as it
// is; for the standard library's and other libraries' exceptions, whose texts
// name their internals ("std::bad_alloc", "basic_string::_M_create"), what
// went wrong without them.
std::string failure_message(const std::exception& e);

}  // namespace base
