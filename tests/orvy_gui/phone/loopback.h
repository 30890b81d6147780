// Helpers of the phone tests: a port that nothing on 127.0.0.0/8 listens on,
// and the reading of one upload's multipart body as the phone would read it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/http_server.h"

namespace phone_testing {

// A TCP port with no listener on any address, so that a scan of 127.0.0.*
// on it sees only the servers a test starts there itself.
int unused_port();

// One upload as received: the form field's name, the raw filename parameter,
// the part's content type and the file's bytes; `error` says what was wrong
// with the request when it is not a well-formed upload.
struct Upload {
    std::string field;
    std::string filename;
    std::string type;
    std::string bytes;
    std::string error;
};

Upload parse_upload(const testing_support::ServerRequest& request);

}  // namespace phone_testing
