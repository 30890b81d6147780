// The worker bodies of Find phone and Send to VLC, and the values the window
// takes for them on its UI thread. Everything they report goes through `say`.
#include "orvy_gui/phone/phone.h"

#include <system_error>

#include "base/files.h"
#include "base/text.h"

namespace phone {

std::string found_line(const std::string& host) {
    return "found VLC at " + host;
}

// A box that is blank or holds only spaces gives nullopt, so blank text is never passed on as an
// address.
std::optional<std::string> known_host(std::string_view field_text) {
    std::string host = base::trim(field_text);
    if (host.empty()) return std::nullopt;
    return host;
}

// Returns what find_vlc() returns. A host found is not announced here, since found_line() makes
// that text separately; only a failed search speaks, with one line for each step the user can try.
std::optional<std::string> find_worker(const std::optional<std::string>& known, const Say& say,
                                       const std::optional<std::string>& prefix, int port,
                                       std::stop_token stop) {
    std::optional<std::string> host = find_vlc(known, {}, prefix, port, std::move(stop));
    if (!host) {
        say("no VLC found.");
        say("  1. Open VLC on the phone and turn on Sharing via WiFi.");
        say("  2. LEAVE VLC ON SCREEN. The sharing server stops when the phone sleeps or VLC "
            "goes to the background, and the address disappears.");
        say("  3. Check both devices are on the same WiFi network.");
        say("  4. Or type the address VLC shows straight into the box.");
    }
    return host;
}

// Decides whether a send can start. A non-empty `refusal` means it cannot, and that is the field
// to test: `host` is already filled when the refusal is about missing files. The address is
// checked first, so with neither an address nor a file the user is told about the address.
SendStart plan_send(std::string_view vlc_ip, std::string_view outdir,
                    const std::vector<std::string>& job_files) {
    SendStart start;
    start.host = base::trim(vlc_ip);
    if (start.host.empty()) {
        start.refusal = "no VLC address; press Find phone first";
        return start;
    }
    const fs::path folder = base::path_from_utf8(outdir);
    // Queued files not on disk are dropped without a word, and the rest keep the queue's order.
    // With a.mp3 and b.mp3 queued and only a.mp3 rendered, one path is sent and nothing is
    // refused.
    for (const auto& file : job_files) {
        fs::path path = folder / base::path_from_utf8(file);
        std::error_code ec;
        if (fs::exists(path, ec)) start.paths.push_back(std::move(path));
    }
    if (start.paths.empty()) start.refusal = "nothing rendered yet";
    return start;
}

UploadResult send_worker(const std::string& host, const std::vector<fs::path>& paths,
                         const Say& say, const Sleep& sleep, double gap,
                         const UploadOptions& options) {
    say("sending " + std::to_string(paths.size()) + " file(s) to " + host + " ...");
    // The lambda holds `say` by reference, which is sound because upload_to_vlc() calls it only
    // before returning. A file interrupted by a cancel gets no line of its own, as the upload loop
    // ends before reporting it.
    const UploadResult result = upload_to_vlc(
        host, paths,
        [&](const std::string& name, const std::string& detail, Outcome outcome) {
            switch (outcome) {
                case Outcome::sent:
                    say("  " + name + (detail.empty() ? "" : "  -> " + detail));
                    break;
                case Outcome::unanswered:
                    say("  " + name + ": " + detail +
                        "; look in VLC on the phone before sending it again");
                    break;
                case Outcome::failed:
                    say("  FAILED " + name + ": " + detail);
                    break;
            }
        },
        gap, sleep, options);
    if (result.cancelled) say("sending cancelled");
    // Unanswered files count neither as sent nor as failed. With one file answered, one unanswered
    // and one failed, this says "sent 1 file(s)" and the browser hint follows because of the
    // failure.
    if (!result.sent.empty()) say("sent " + std::to_string(result.sent.size()) + " file(s)");
    if (!result.failures.empty()) {
        say("if uploads keep failing, open http://" + host +
            "/ in a browser and drag the files instead");
    }
    return result;
}

}  // namespace phone
