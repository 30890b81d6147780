#include "orvy_gui/phone/phone.h"

#include "base/errors.h"
#include "base/http.h"
#include "base/text.h"

namespace phone {

bool page_mentions_vlc(const std::string& host, int port, std::stop_token stop) {
    try {
        base::HttpRequest request;
        // Built by appending: GCC 12 at -O3 warns wrongly on the operator+ chain.
        request.url = "http://";
        request.url += host;
        if (port != PORT) request.url.append(":").append(std::to_string(port));
        request.url += "/";
        request.connect_timeout = PAGE_TIMEOUT;
        request.read_timeout = PAGE_TIMEOUT;
        request.max_body = PAGE_BYTES;
        request.stop = std::move(stop);
        const base::HttpResponse reply = base::http_request(request);
        if (reply.status < 200 || reply.status > 299) return false;
        return base::lower(base::to_u32(reply.body)).find(U"vlc") != std::u32string::npos;
    } catch (const base::Cancelled&) {
        throw;
    } catch (const std::exception&) {
        return false;  // this host is not it; the next one may be
    }
}

}  // namespace phone
