// The scan of the local /24: connection attempts on a pool of threads, their
// answers consumed in address order, then the start pages of the open hosts.
// The pool lives for one scan only.
#include "orvy_gui/phone/phone.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/errors.h"
#include "base/net.h"

namespace phone {

namespace {

constexpr int CANDIDATES = 254;  // .1 to .254; .0 and .255 are never hosts

}  // namespace

std::vector<std::string> scan_open_hosts(const std::vector<std::string>& hosts, int port,
                                         const ScanProgress& progress, const Attempt& attempt,
                                         std::stop_token stop) {
    enum : signed char { PENDING = -1, CLOSED = 0, OPEN = 1 };
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<signed char> answers(hosts.size(), PENDING);
    std::atomic<size_t> next{0};
    std::vector<std::string> open;
    {
        // Declared after the state it uses: on any exit the threads are
        // joined before that state goes away.
        std::vector<std::jthread> pool;
        const size_t threads = std::min<size_t>(SCAN_THREADS, hosts.size());
        for (size_t t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (size_t i; (i = next++) < hosts.size();) {
                    bool ok = false;
                    try {
                        if (stop.stop_requested()) {
                            ok = false;
                        } else if (attempt) {
                            ok = attempt(hosts[i], port, SCAN_TIMEOUT);
                        } else {
                            ok = http_open(hosts[i], port, SCAN_TIMEOUT, stop);
                        }
                    } catch (...) {
                        // An attempt that cannot even be made is a closed port.
                    }
                    {
                        std::lock_guard lock(mutex);
                        answers[i] = ok ? OPEN : CLOSED;
                    }
                    answered.notify_one();
                }
            });
        for (size_t i = 0; i < hosts.size(); ++i) {
            bool is_open;
            {
                std::unique_lock lock(mutex);
                answered.wait(lock, [&] { return answers[i] != PENDING; });
                is_open = answers[i] == OPEN;
            }
            if (is_open) open.push_back(hosts[i]);
            if (progress) progress(hosts[i]);
        }
    }
    return open;
}

bool http_open(const std::string& host, int port, double timeout, std::stop_token stop) {
    return base::tcp_can_connect(host, port, timeout, std::move(stop));
}

std::optional<std::string> find_vlc(const std::optional<std::string>& known,
                                    const ScanProgress& progress,
                                    const std::optional<std::string>& prefix, int port,
                                    std::stop_token stop) {
    const auto stopped = [&stop] {
        if (stop.stop_requested()) throw base::Cancelled("the phone search was stopped");
    };
    if (known && !known->empty() && http_open(*known, port, KNOWN_TIMEOUT, stop)) return *known;
    stopped();

    const std::string net = prefix ? *prefix : local_subnet();
    std::vector<std::string> candidates;
    candidates.reserve(CANDIDATES);
    for (int i = 1; i <= CANDIDATES; ++i)
        candidates.push_back(net + std::to_string(i));

    const std::vector<std::string> open = scan_open_hosts(candidates, port, progress, {}, stop);
    stopped();
    for (const auto& host : open)
        if (page_mentions_vlc(host, port, stop)) return host;
    // A lone open port 80 is most likely the phone even when its page says
    // nothing about VLC.
    if (open.size() == 1) return open.front();
    return std::nullopt;
}

}  // namespace phone
