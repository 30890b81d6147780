/*
 * Runs a tool's body and turns a std::exception that escapes it into one line on standard error
 * and exit status 1; anything thrown of another type passes through.
 */
#include "base/tool.h"

#include <iostream>
#include <new>
#include <stdexcept>

#include "base/errors.h"
#include "base/json_file.h"
#include "base/text.h"

namespace base {

std::string failure_message(const std::exception& e) {
    if (dynamic_cast<const Error*>(&e)) return e.what();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "not enough memory for this work (the system refused more)";
    if (dynamic_cast<const std::length_error*>(&e)) return "the input is too large for this work";
    const std::string text = library_free(e.what());
    return "internal failure: " + quote(text);
}

int run_tool(const std::function<int()>& body) {
    try {
        return body();
    } catch (const Error& e) {
        // Flushed first so that the tool's earlier output comes before the message when both
        // streams share a terminal.
        std::cout.flush();
        std::cerr << e.kind() << ": " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "Error: " << failure_message(e) << "\n";
    }
    return 1;
}

}  // namespace base
