// The body of one upload, byte for byte the form that VLC's own sharing page
// posts: one field "file" between delimiters of a fixed boundary.
#include "orvy_gui/phone/phone.h"

namespace phone {

std::string form_filename(std::string_view name) {
    // A browser's encoding of the three characters that would end the quoted
    // parameter or the header line; the phone decodes them back.
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        switch (c) {
            case '"':
                out += "%22";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string upload_body(std::string_view name, std::string_view type, std::string_view bytes) {
    std::string head;
    head.append("--").append(BOUNDARY).append("\r\n");
    head.append("Content-Disposition: form-data; name=\"file\"; filename=\"")
        .append(form_filename(name))
        .append("\"\r\n");
    head.append("Content-Type: ").append(type).append("\r\n");
    head.append("\r\n");
    std::string tail;
    tail.append("\r\n--").append(BOUNDARY).append("--\r\n");

    std::string body;
    body.reserve(head.size() + bytes.size() + tail.size());
    body.append(head).append(bytes).append(tail);
    return body;
}

}  // namespace phone
