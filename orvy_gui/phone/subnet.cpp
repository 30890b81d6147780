#include "orvy_gui/phone/phone.h"

#include "base/net.h"

namespace phone {

namespace {

// Any routable address picks the outgoing interface; nothing is sent to it.
// A documentation address (TEST-NET-1) names no real host.
constexpr const char* ROUTE_PROBE = "192.0.2.1";
constexpr const char* NO_NETWORK = "127.0.0.1";

}  // namespace

std::string subnet_prefix(std::string_view address) {
    const size_t dot = address.rfind('.');
    return dot == std::string_view::npos ? "" : std::string(address.substr(0, dot + 1));
}

std::string local_subnet() {
    return subnet_prefix(base::local_ipv4_towards(ROUTE_PROBE, PORT).value_or(NO_NETWORK));
}

}  // namespace phone
