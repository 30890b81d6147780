#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "orvy_gui/phone/phone.h"

namespace {

std::vector<std::string> candidates(int n) {
    std::vector<std::string> hosts;
    for (int i = 1; i <= n; ++i)
        hosts.push_back("198.51.100." + std::to_string(i));
    return hosts;
}

TEST(SubnetPrefixTest, UpToTheLastDot) {
    EXPECT_EQ(phone::subnet_prefix("203.0.113.37"), "203.0.113.");
    EXPECT_EQ(phone::subnet_prefix("198.51.100.1"), "198.51.100.");
    EXPECT_EQ(phone::subnet_prefix("127.0.0.1"), "127.0.0.");
    EXPECT_EQ(phone::subnet_prefix("nodots"), "");
}

TEST(LocalSubnetTest, IsTheFirstThreePartsOfAnAddress) {
    // Only asks the system for a route; nothing is sent anywhere.
    const std::string prefix = phone::local_subnet();
    EXPECT_EQ(std::count(prefix.begin(), prefix.end(), '.'), 3) << prefix;
    EXPECT_EQ(prefix.back(), '.');
}

// Answers arrive in scrambled order from many threads; the open hosts and the
// progress calls still come in the order of the list, once per host, and the
// pool never runs more than its 64 attempts at once.
TEST(ScanOpenHostsTest, TakesAnswersInOrderOnAPoolOf64) {
    const auto hosts = candidates(254);
    std::atomic<int> running{0}, most{0};
    std::mutex mutex;
    std::vector<std::string> attempted;
    auto attempt = [&](const std::string& host, int port, double timeout) {
        EXPECT_EQ(port, 8080);
        EXPECT_EQ(timeout, 0.25);
        const int now = ++running;
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        const int n = std::stoi(host.substr(host.rfind('.') + 1));
        std::this_thread::sleep_for(std::chrono::milliseconds((254 - n) % 9));
        {
            std::lock_guard lock(mutex);
            attempted.push_back(host);
        }
        --running;
        return n % 50 == 7;
    };
    std::vector<std::string> progress;
    const auto open = phone::scan_open_hosts(
        hosts, 8080, [&](const std::string& host) { progress.push_back(host); }, attempt);

    EXPECT_EQ(open, (std::vector<std::string>{"198.51.100.7", "198.51.100.57", "198.51.100.107",
                                              "198.51.100.157", "198.51.100.207"}));
    EXPECT_EQ(progress, hosts);
    std::sort(attempted.begin(), attempted.end());
    auto sorted = hosts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(attempted, sorted);
    EXPECT_LE(most, 64);
    EXPECT_GT(most, 1);
}

TEST(ScanOpenHostsTest, AFailingAttemptCountsAsClosedAndAllFinish) {
    const auto hosts = candidates(100);
    std::atomic<int> finished{0};
    auto attempt = [&](const std::string& host, int, double) {
        ++finished;
        if (host == "198.51.100.3") throw std::runtime_error("no socket");
        return host == "198.51.100.4";
    };
    EXPECT_EQ(phone::scan_open_hosts(hosts, 80, {}, attempt),
              std::vector<std::string>{"198.51.100.4"});
    EXPECT_EQ(finished, 100);

    // A progress function that throws ends the scan only after every attempt.
    finished = 0;
    EXPECT_THROW(
        phone::scan_open_hosts(
            hosts, 80, [](const std::string&) { throw std::runtime_error("stop"); }, attempt),
        std::runtime_error);
    EXPECT_EQ(finished, 100);
    EXPECT_TRUE(phone::scan_open_hosts({}, 80, {}, attempt).empty());
}

}  // namespace
