// The time of one Find phone scan: 254 loopback addresses with a router and
// the phone among them (target: within 1.5 s), and the same pool when every
// address stays silent until its time-out, the worst a real network can do.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "orvy_gui/phone/phone.h"
#include "tests/support/http_server.h"

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;

// A port that no address listens on: a wildcard listener gets it, then lets it go.
int unused_port() {
    LoopbackHttpServer probe([](const ServerRequest&) { return ServerReply{}; }, "0.0.0.0");
    return probe.port();
}

std::unique_ptr<LoopbackHttpServer> serve(const std::string& host, int port, std::string page) {
    return std::make_unique<LoopbackHttpServer>(
        [page](const ServerRequest&) {
            ServerReply reply;
            reply.body = page;
            return reply;
        },
        host, port);
}

void BM_LoopbackScan(benchmark::State& state) {
    const int port = unused_port();
    const auto router = serve("127.0.0.1", port, "<html>home router</html>");
    const auto vlc = serve("127.0.0.200", port, "<title>VLC media player - Sharing</title>");
    std::optional<std::string> found;
    int scanned = 0;
    for (auto _ : state) {
        scanned = 0;
        found = phone::find_vlc(
            std::nullopt, [&](const std::string&) { ++scanned; }, "127.0.0.", port);
    }
    if (found != "127.0.0.200") state.SkipWithError("the scan did not find the phone");
    state.counters["addresses"] = scanned;
}
BENCHMARK(BM_LoopbackScan)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Every attempt waits out the full SCAN_TIMEOUT: 254 addresses on 64 threads
// are four waves, about 1.0 s.
void BM_SilentNetworkScan(benchmark::State& state) {
    auto silent = [](const std::string&, int, double timeout) {
        std::this_thread::sleep_for(std::chrono::duration<double>(timeout));
        return false;
    };
    std::vector<std::string> hosts;
    for (int i = 1; i <= 254; ++i)
        hosts.push_back("10.0.0." + std::to_string(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(phone::scan_open_hosts(hosts, 80, {}, silent));
    state.counters["addresses"] = static_cast<double>(hosts.size());
}
BENCHMARK(BM_SilentNetworkScan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
