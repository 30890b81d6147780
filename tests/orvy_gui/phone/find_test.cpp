// find_vlc on loopback: servers on chosen 127.0.0.x addresses share one port
// that nothing else listens on, and the scan gets the prefix "127.0.0.".
#include <gtest/gtest.h>

#include <memory>

#include "orvy_gui/phone/phone.h"
#include "tests/orvy_gui/phone/loopback.h"
#include "tests/support/http_server.h"

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;

const std::string kNet = "127.0.0.";

// Every status other than 200 gets the reason text of a 500, the only other status the tests pass
// in.
ServerReply page(std::string body, int status = 200) {
    ServerReply reply;
    reply.status = status;
    reply.reason = status == 200 ? "OK" : "Internal Server Error";
    reply.body = std::move(body);
    return reply;
}

// Servers on 127.0.0.{n} for each given page, all on one unused port.
class Hosts {
  public:
    void add(int n, LoopbackHttpServer::Handler handler) {
        servers_.push_back(std::make_unique<LoopbackHttpServer>(std::move(handler),
                                                                kNet + std::to_string(n), port_));
    }
    void add_page(int n, const std::string& body, int status = 200) {
        // The body is captured by value, since the handler is called long after the caller's
        // string may be gone.
        add(n, [body, status](const ServerRequest&) { return page(body, status); });
    }
    int port() const { return port_; }
    // Counts servers in the order they were added, not by address: after adding 23 and 24,
    // server(0) is 127.0.0.23.
    const LoopbackHttpServer& server(size_t i) const { return *servers_.at(i); }

  private:
    // Picked once for each Hosts object, because find_vlc takes a single port for all addresses it
    // tries.
    int port_ = phone_testing::unused_port();
    std::vector<std::unique_ptr<LoopbackHttpServer>> servers_;
};

// The hosts from 1 to 254 in rising order, without 0 and 255, as the scan is expected to report
// them.
std::vector<std::string> all_candidates() {
    std::vector<std::string> hosts;
    for (int i = 1; i <= 254; ++i)
        hosts.push_back(kNet + std::to_string(i));
    return hosts;
}

TEST(FindVlcTest, AKnownAddressThatAnswersIsTakenWithoutScanOrPageCheck) {
    Hosts hosts;
    hosts.add_page(23, "<html>a printer</html>");
    hosts.add_page(24, "<title>VLC media player</title>");
    int scanned = 0;
    const auto found = phone::find_vlc(
        "127.0.0.23", [&](const std::string&) { ++scanned; }, kNet, hosts.port());
    EXPECT_EQ(found, "127.0.0.23");
    EXPECT_EQ(scanned, 0);
    // No HTTP request reaches either server: an accepted connection is enough for a known address,
    // so even the printer is taken, although .24 serves a VLC page.
    EXPECT_TRUE(hosts.server(0).requests().empty());
    EXPECT_TRUE(hosts.server(1).requests().empty());
}

TEST(FindVlcTest, AStaleKnownAddressFallsBackToTheWholeScan) {
    Hosts hosts;
    hosts.add_page(20, "<title>VLC media player</title>");
    std::vector<std::string> scanned;
    const auto found = phone::find_vlc(
        "127.0.0.9", [&](const std::string& h) { scanned.push_back(h); }, kNet, hosts.port());
    EXPECT_EQ(found, "127.0.0.20");
    // The callback gets every candidate in order, also those after the open host .20 and the stale
    // address .9 itself.
    EXPECT_EQ(scanned, all_candidates());
    // The page of a sole open host is still fetched, exactly once.
    ASSERT_EQ(hosts.server(0).requests().size(), 1u);
    EXPECT_EQ(hosts.server(0).requests()[0].method, "GET");
    EXPECT_EQ(hosts.server(0).requests()[0].target, "/");
}

TEST(FindVlcTest, TheOnlyOpenHostIsTakenThoughItsPageSaysNothingOfVlc) {
    Hosts hosts;
    hosts.add_page(30, "<html>home router</html>");
    EXPECT_EQ(phone::find_vlc(std::nullopt, {}, kNet, hosts.port()), "127.0.0.30");
    // Also when its page cannot even be fetched.
    Hosts broken;
    broken.add_page(31, "vlc", 500);
    // An empty known address counts as none, like std::nullopt, and an empty callback is accepted.
    EXPECT_EQ(phone::find_vlc("", {}, kNet, broken.port()), "127.0.0.31");
}

TEST(FindVlcTest, OfTwoOpenHostsThePageNamingVlcInItsFirst4000BytesWins) {
    Hosts hosts;
    // Here "VLC" fills bytes 4001 to 4003, just outside the part that is searched, so the lower
    // address does not win.
    hosts.add_page(40, std::string(4000, 'x') + "VLC");  // only after the first 4000 bytes
    hosts.add_page(41, "<title>Sharing via WiFi - Vlc</title>");
    EXPECT_EQ(phone::find_vlc(std::nullopt, {}, kNet, hosts.port()), "127.0.0.41");
}

TEST(FindVlcTest, NoHostOrSeveralWithoutVlcFindNothing) {
    Hosts none;
    EXPECT_EQ(phone::find_vlc(std::nullopt, {}, kNet, none.port()), std::nullopt);
    Hosts two;
    two.add_page(60, "<html>router</html>");
    two.add_page(61, "<html>printer</html>");
    // The known address .62 has no server and must not be returned merely because it was given.
    EXPECT_EQ(phone::find_vlc("127.0.0.62", {}, kNet, two.port()), std::nullopt);
}

// Host .50 serves the page of each row, host .51 a page without VLC; the
// result says whether .50's page counted as VLC's.
TEST(FindVlcTest, PageCheck) {
    struct Row {
        const char* name;
        std::string body;
        int status;
        bool vlc;
    };
    // The two edge rows differ by one space: 3997 + 3 letters ends at byte 4000 and counts, while
    // 3998 + 3 ends at 4001, so the searched part stops at "vl". The status row shows that a page
    // naming VLC does not count when it comes with a 500.
    const std::vector<Row> rows = {
        {"upper case", "<h1>VLC</h1>", 200, true},
        {"mixed case", "vLc for Android", 200, true},
        {"ends at byte 4000", std::string(3997, ' ') + "vlc", 200, true},
        {"ends one byte later", std::string(3998, ' ') + "vlc", 200, false},
        {"invalid UTF-8 around it",
         "\xff\xfe"
         "VLC\xc3",
         200, true},
        {"error status", "VLC", 500, false},
        {"no mention", "<html>nas</html>", 200, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Hosts hosts;
        hosts.add_page(50, row.body, row.status);
        // The second open host forces the page check; alone, .50 would be taken whatever its page
        // said.
        hosts.add_page(51, "<html>router</html>");
        const auto found = phone::find_vlc(std::nullopt, {}, kNet, hosts.port());
        EXPECT_EQ(found, row.vlc ? std::optional<std::string>("127.0.0.50") : std::nullopt);
    }
}

TEST(FindVlcTest, RedirectsAreFollowedToThePage) {
    Hosts hosts;
    hosts.add(70, [](const ServerRequest& r) {
        // The redirect itself does not mention VLC, so .70 can win only if the Location header is
        // followed to the second page. Host .71 again keeps .70 from winning as the sole open
        // host.
        if (r.target == "/") {
            ServerReply reply;
            reply.status = 302;
            reply.reason = "Found";
            reply.headers.push_back({"Location", "/index.html"});
            return reply;
        }
        return page("VLC");
    });
    hosts.add_page(71, "<html>router</html>");
    EXPECT_EQ(phone::find_vlc(std::nullopt, {}, kNet, hosts.port()), "127.0.0.70");
}

TEST(FindWorkerTest, ReportsNothingOnSuccessAndTheHintsOnFailure) {
    std::vector<std::string> said;
    auto say = [&](const std::string& line) { said.push_back(line); };

    Hosts hosts;
    hosts.add_page(80, "VLC");
    EXPECT_EQ(phone::find_worker(std::nullopt, say, kNet, hosts.port()), "127.0.0.80");
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(phone::found_line("127.0.0.80"), "found VLC at 127.0.0.80");

    Hosts none;
    // The known address is the one that just answered, but this port has no server on it, so it is
    // stale here. The list of lines is still empty from the success above and thus holds only what
    // the failure reports.
    EXPECT_EQ(phone::find_worker("127.0.0.80", say, kNet, none.port()), std::nullopt);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "no VLC found.",
                        "  1. Open VLC on the phone and turn on Sharing via WiFi.",
                        "  2. LEAVE VLC ON SCREEN. The sharing server stops when the phone "
                        "sleeps or VLC goes to the background, and the address disappears.",
                        "  3. Check both devices are on the same WiFi network.",
                        "  4. Or type the address VLC shows straight into the box.",
                    }));
}

// Spaces and tabs around the text are cut, and text of nothing but spaces counts as none. A host
// name passes as well as an IP address.
TEST(KnownHostTest, TrimmedFieldTextOrNone) {
    EXPECT_EQ(phone::known_host("  203.0.113.20 \t"), "203.0.113.20");
    EXPECT_EQ(phone::known_host("phone.local"), "phone.local");
    EXPECT_EQ(phone::known_host("   "), std::nullopt);
    EXPECT_EQ(phone::known_host(""), std::nullopt);
    EXPECT_EQ(phone::FIND_START_LINE, "looking for VLC ...");
}

}  // namespace
