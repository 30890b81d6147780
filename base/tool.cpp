#include "base/tool.h"

#include <iostream>

#include "base/errors.h"

namespace base {

int run_tool(const std::function<int()>& body) {
    try {
        return body();
    } catch (const Error& e) {
        std::cout.flush();
        std::cerr << e.kind() << ": " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "Error: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace base
