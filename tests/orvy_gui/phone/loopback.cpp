/*
 * Finds a free port for loopback servers and takes apart a received multipart upload. parse_upload
 * works in stages: request line and headers, then the framing by the boundary, then the two header
 * lines of the part. The first stage that fails puts a text in the error field and returns, so the
 * other fields mean something only when that one is empty.
 */
#include "tests/orvy_gui/phone/loopback.h"

#include <string_view>

namespace phone_testing {

using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;

int unused_port() {
    // A wildcard listener gets a port that no address has bound; it is
    // closed again before the test binds its servers to that port.
    LoopbackHttpServer probe([](const ServerRequest&) { return ServerReply{}; }, "0.0.0.0");
    return probe.port();
}

namespace {

std::string param(std::string_view header, std::string_view name) {
    const std::string key = std::string(name) + "=\"";
    const size_t at = header.find(key);
    if (at == std::string_view::npos) return "<none>";
    const size_t from = at + key.size();
    const size_t to = header.find('"', from);
    return std::string(header.substr(from, to - from));
}

}  // namespace

Upload parse_upload(const ServerRequest& request) {
    Upload up;
    auto header = [&](const std::string& name) {
        auto it = request.headers.find(name);
        return it == request.headers.end() ? std::string("<none>") : it->second;
    };
    const std::string form = "multipart/form-data; boundary=";
    const std::string type = header("content-type");
    // The rest of the header is the boundary exactly as sent; another form of content type leaves
    // it empty, which is reported below.
    const std::string boundary = type.rfind(form, 0) == 0 ? type.substr(form.size()) : "";
    const std::string delimiter = "--" + boundary;
    if (request.method != "POST" || request.target != "/upload.json")
        up.error = "request " + request.method + " " + request.target;
    else if (boundary.empty())
        up.error = "content type " + type;
    else if (header("content-length") != std::to_string(request.body.size()))
        up.error = "content length " + header("content-length");
    else if (header("transfer-encoding") != "<none>" || header("expect") != "<none>")
        up.error = "chunked or expecting a go-ahead";
    if (!up.error.empty()) return up;

    const std::string& body = request.body;
    const std::string opening = delimiter + "\r\n";
    const std::string closing = "\r\n" + delimiter + "--\r\n";
    const size_t head_end = body.find("\r\n\r\n");
    // The length check keeps the blank line after the headers and the closing delimiter from
    // overlapping, so the subtraction for the part's bytes cannot go below zero.
    if (body.rfind(opening, 0) != 0 || head_end == std::string::npos ||
        body.size() < head_end + 4 + closing.size() ||
        body.compare(body.size() - closing.size(), closing.size(), closing) != 0) {
        up.error = "not one part between the delimiters";
        return up;
    }
    const std::string head = body.substr(opening.size(), head_end - opening.size());
    const size_t line_end = head.find("\r\n");
    const std::string disposition = head.substr(0, line_end);
    // Exactly two header lines are accepted, disposition first: a missing second one leaves this
    // empty, and a third shows up as a line break inside it.
    const std::string type_line = line_end == std::string::npos ? "" : head.substr(line_end + 2);
    if (disposition.rfind("Content-Disposition: form-data; ", 0) != 0 ||
        type_line.rfind("Content-Type: ", 0) != 0 || type_line.find("\r\n") != std::string::npos) {
        up.error = "part headers " + head;
        return up;
    }
    up.field = param(disposition, "name");
    up.filename = param(disposition, "filename");
    // 14 is the length of "Content-Type: ".
    up.type = type_line.substr(14);
    // Boundary "X" makes the closing delimiter 9 bytes; with the headers ending at 50 and a body
    // of 66, 66 - 9 - 50 - 4 leaves 3 bytes of content.
    up.bytes = body.substr(head_end + 4, body.size() - closing.size() - head_end - 4);
    return up;
}

}  // namespace phone_testing
