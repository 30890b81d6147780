/*
 * Collects the names of a model graph's inputs and outputs by decoding the protocol-buffer wire
 * format directly. Three nested walks do this: over the model's fields, the graph's fields and
 * each value-info record, all through Wire, which tracks the position and checks it. Unneeded
 * length-delimited fields are passed by seeking, so their contents are not loaded into memory.
 * Broken input throws Malformed, which becomes a ValueError at the top.
 */
#include "orvy_voice/download/onnx_graph.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"

namespace voice {

namespace {

// The fields of onnx.proto that are read; every other field is skipped.
constexpr std::uint64_t kModelIrVersion = 1, kModelGraph = 7;
constexpr std::uint64_t kGraphInput = 11, kGraphOutput = 12;
constexpr std::uint64_t kValueInfoName = 1;
constexpr std::uint64_t kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5;
// A value-info record holds a name and a type; one this large is not one.
constexpr std::uint64_t kMaxValueInfo = 1 << 20;

struct Malformed {};

// Protocol-buffer wire format over a stream of known size.
class Wire {
  public:
    Wire(std::istream& in, std::uint64_t size) : in_(in), size_(size) {}

    std::uint64_t at() const { return at_; }
    std::uint64_t size() const { return size_; }

    // Seven bits per byte, lowest group first; the high bit says that another byte follows. The
    // bytes 0xAC 0x02 give 44 + (2 << 7) = 300. A value still going on after ten bytes is
    // malformed.
    std::uint64_t varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= size_) throw Malformed{};
            const int byte = in_.get();
            if (byte == std::char_traits<char>::eof()) throw Malformed{};
            ++at_;
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return value;
        }
        throw Malformed{};
    }

    // (field number, wire type) of the next field.
    std::pair<std::uint64_t, std::uint64_t> tag() {
        const std::uint64_t tag = varint();
        // The low three bits are the wire type and the rest the field number, which cannot be 0.
        // The byte 0x3A (58) is field 7, type 2: the model's graph.
        if (tag >> 3 == 0) throw Malformed{};
        return {tag >> 3, tag & 7};
    }

    // The length of a length-delimited field, checked against `limit`.
    std::uint64_t length(std::uint64_t limit) {
        const std::uint64_t n = varint();
        // Compared with the room left, because at_ + n could wrap for a huge n.
        if (n > limit - at_) throw Malformed{};
        return n;
    }

    void skip(std::uint64_t wire, std::uint64_t limit) {
        switch (wire) {
            case kVarint:
                // A varint carries no length, so it has to be decoded to find its end.
                varint();
                return;
            case kFixed64:
                advance(8, limit);
                return;
            case kLengthDelimited:
                advance(length(limit), limit);
                return;
            case kFixed32:
                advance(4, limit);
                return;
            default:
                throw Malformed{};  // groups are not used by ONNX
        }
    }

    // The string is allocated before anything is read, so callers bound n first: kMaxValueInfo for
    // a record, the record's own size for a name.
    std::string bytes(std::uint64_t n) {
        std::string out(n, '\0');
        if (!in_.read(out.data(), static_cast<std::streamsize>(n))) throw Malformed{};
        at_ += n;
        return out;
    }

  private:
    void advance(std::uint64_t n, std::uint64_t limit) {
        if (n > limit - at_) throw Malformed{};
        at_ += n;
        // at_ is used as an absolute offset, which requires that the stream stood at its start
        // when Wire was made.
        if (!in_.seekg(static_cast<std::streamoff>(at_))) throw Malformed{};
    }

    std::istream& in_;
    std::uint64_t size_;
    std::uint64_t at_ = 0;
};

// Returns the last name field if there are several, and an empty string if there is none.
std::string value_info_name(const std::string& record) {
    std::istringstream in(record);
    Wire wire(in, record.size());
    std::string name;
    while (wire.at() < wire.size()) {
        const auto [field, type] = wire.tag();
        if (field == kValueInfoName && type == kLengthDelimited)
            name = wire.bytes(wire.length(wire.size()));
        else
            wire.skip(type, wire.size());
    }
    return name;
}

// `end` is an absolute position in the stream, not a length.
void read_graph(Wire& wire, std::uint64_t end, OnnxGraphIo& io) {
    while (wire.at() < end) {
        const auto [field, type] = wire.tag();
        if ((field == kGraphInput || field == kGraphOutput) && type == kLengthDelimited) {
            const std::uint64_t n = wire.length(end);
            if (n > kMaxValueInfo) throw Malformed{};
            (field == kGraphInput ? io.inputs : io.outputs).insert(value_info_name(wire.bytes(n)));
        } else {
            wire.skip(type, end);
        }
    }
    // varint() checks only against the size of the whole stream and can run past `end`, so the
    // fields must finish exactly on it.
    if (wire.at() != end) throw Malformed{};
}

}  // namespace

OnnxGraphIo read_onnx_graph_io(const std::filesystem::path& model, const std::string& what) {
    base::check_regular_input(model);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(model, ec);
    std::ifstream in(model, std::ios::binary);
    if (ec || !in) throw base::IOError("cannot read " + base::display(model));
    const auto not_a_model = [&] { return base::ValueError(what + " is not an ONNX model"); };

    Wire wire(in, size);
    OnnxGraphIo io;
    bool has_version = false, has_graph = false;
    try {
        while (wire.at() < size) {
            const auto [field, type] = wire.tag();
            if (field == kModelIrVersion) {
                if (type != kVarint) throw Malformed{};
                // A version of 0 counts as missing.
                has_version = wire.varint() > 0;
            } else if (field == kModelGraph) {
                if (type != kLengthDelimited) throw Malformed{};
                // length() moves the position past the length bytes, so it has to run before at()
                // is taken as the start of the graph.
                const std::uint64_t n = wire.length(size);
                read_graph(wire, wire.at() + n, io);
                has_graph = true;
            } else {
                wire.skip(type, size);
            }
        }
    } catch (const Malformed&) {
        throw not_a_model();
    }
    // Catches input that decodes without error but is no model, such as an empty file, for which
    // the loop never runs.
    if (!has_version || !has_graph) throw not_a_model();
    return io;
}

}  // namespace voice
