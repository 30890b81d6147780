// Plain socket questions that the HTTP client does not answer: can a TCP
// connection be opened at all, which local IPv4 address does the system use
// for outgoing traffic, and how many bytes have arrived on a connection. The
// only place in the system with socket calls.
//
//   if (base::tcp_can_connect("192.168.1.20", 80, 0.25)) ...
//   auto mine = base::local_ipv4_towards("192.0.2.1");   // e.g. "192.168.1.37"
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace base {

// True when a TCP connection to host:port opens within `timeout` seconds.
// A host name is resolved first and each of its addresses is tried in turn,
// each with the full time-out. Nothing is sent; the connection is closed at
// once. Refusal, an unreachable network, a time-out, a name that does not
// resolve, an empty host or any other socket error answer false; never throws.
// A stop requested ends the wait within STOP_POLL_MS, answering false.
bool tcp_can_connect(const std::string& host, int port, double timeout, std::stop_token stop = {});
// How often a connection attempt looks at its stop token.
inline constexpr int STOP_POLL_MS = 20;

// The local IPv4 address (dotted) that the system would use to reach the IPv4
// address `remote`, learned by connecting a UDP socket to it: connecting a
// datagram socket sends nothing, it only makes the system choose the outgoing
// interface. No value on any socket error (no network, no route, no socket).
std::optional<std::string> local_ipv4_towards(const std::string& remote, int port = 80);

// The bytes that have arrived on the connected TCP socket `socket` so far,
// counted by the system as they come, before any reader has taken them
// (parts of a header line included). No value where the system does not keep
// the count or the socket is not TCP.
std::optional<std::uint64_t> tcp_bytes_received(std::intptr_t socket);

}  // namespace base
