/*
 * Frames requests and unframes replies of sway's IPC, parses the JSON of a get_tree reply with a
 * small recursive-descent parser, and walks the parsed tree for views that carry a process id.
 * swayRequest is the only function here that touches a socket: it sends the frame built by
 * swayMessage and gathers bytes until swayReplyPayload finds a whole reply of the same type.
 * swayViews turns that payload into a Json tree through Parser, then collects views from it depth
 * first. A bad frame, malformed JSON or a timeout all come back as an empty optional.
 */
#include "platform/wayland/sway_ipc.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace lumicue::platform::wayland {

namespace {

constexpr std::string_view kMagic = "i3-ipc";
// Six bytes of magic plus two 32-bit words (payload length, then type): 14 bytes before the
// payload.
constexpr std::size_t kHeaderSize = kMagic.size() + 2 * sizeof(std::uint32_t);
// A tree of a busy desktop is a few hundred kilobytes; more is not sway talking.
constexpr std::size_t kLargestReply = 32u << 20;
// sway nests a view a few levels below its output; far deeper is no tree of its.
constexpr int kDeepest = 200;

// One parsed JSON value; kind says which fields hold it: text for String, number for Number, items
// for Array, keys and values for Object, none for Null. A Bool keeps only its kind, not whether it
// was true or false.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    std::string text;
    double number = 0;
    std::vector<Json> items;
    // Keys and values side by side: a pair holding Json would need Json complete here.
    std::vector<std::string> keys;
    // values[i] belongs to keys[i]; duplicate keys are all kept in order, and member returns the
    // first.
    std::vector<Json> values;

    // Linear search by key; nullptr when the key is absent, and also when this value is not an
    // Object, since keys is then empty.
    const Json* member(std::string_view name) const {
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == name)
                return &values[i];
        return nullptr;
    }
    // The member's text only when it is a String; a missing key, a number or null all give an
    // empty string, so callers cannot tell absent from empty.
    std::string string(std::string_view name) const {
        const Json* m = member(name);
        return m && m->kind == String ? m->text : std::string();
    }
};

// Encodes one code point as UTF-8 in 1 to 4 bytes, chosen by range; for example U+00E9 is below
// 0x800 and gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Strict JSON, enough for sway's replies.
class Parser {
public:
    // Holds a view of the text, not a copy: the text must outlive the parser.
    explicit Parser(std::string_view text) : s_(text) {}

    // Parses one value from the start and succeeds only if nothing but whitespace follows it; for
    // example "{} x" fails at the trailing x.
    std::optional<Json> document() {
        Json root;
        if (!value(root, 0))
            return std::nullopt;
        skipSpace();
        if (pos_ != s_.size())
            return std::nullopt;
        return root;
    }

private:
    // Only the four JSON whitespace characters are skipped; anything else, such as a form feed,
    // ends the skip.
    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // Consumes the word only on an exact match at pos_; substr shortens at the end of the text, so
    // a truncated "tru" compares unequal instead of reading past it.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    // Dispatches on the first non-space character; depth counts nesting, so input nested deeper
    // than kDeepest fails instead of recursing without bound. Anything that does not start a
    // string, object, array or literal is tried as a number.
    bool value(Json& out, int depth) {
        if (depth > kDeepest)
            return false;
        skipSpace();
        if (pos_ >= s_.size())
            return false;
        switch (s_[pos_]) {
        case '{':
            return object(out, depth);
        case '[':
            return array(out, depth);
        case '"':
            out.kind = Json::String;
            return string(out.text);
        case 't':
            // The kind is set before the literal is checked; a failed literal abandons the whole
            // parse, so the half-set value is never returned.
            out.kind = Json::Bool;
            return literal("true");
        case 'f':
            out.kind = Json::Bool;
            return literal("false");
        case 'n':
            out.kind = Json::Null;
            return literal("null");
        default:
            return number(out);
        }
    }

    // Entered on '{'. Each member is a quoted key, ':', a value, then ',' or '}'; a trailing comma
    // fails because the loop then demands a quote.
    bool object(Json& out, int depth) {
        out.kind = Json::Object;
        ++pos_;
        skipSpace();
        // An empty object is accepted here, before the member loop, which would otherwise require
        // a key.
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            std::string key;
            if (pos_ >= s_.size() || s_[pos_] != '"' || !string(key))
                return false;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_++] != ':')
                return false;
            Json member;
            if (!value(member, depth + 1))
                return false;
            // Key and value are pushed together, so keys and values always have the same length.
            out.keys.push_back(std::move(key));
            out.values.push_back(std::move(member));
            skipSpace();
            if (pos_ >= s_.size())
                return false;
            // The separator is consumed whatever it is; only '}' ends the object and only ','
            // continues it.
            const char next = s_[pos_++];
            if (next == '}')
                return true;
            if (next != ',')
                return false;
        }
    }

    // Same shape as object without keys: '[]' returns at once, then values separated by ',';
    // "[1,]" fails because ']' cannot start a value and the number parse rejects it.
    bool array(Json& out, int depth) {
        out.kind = Json::Array;
        ++pos_;
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            Json item;
            if (!value(item, depth + 1))
                return false;
            out.items.push_back(std::move(item));
            skipSpace();
            if (pos_ >= s_.size())
                return false;
            const char next = s_[pos_++];
            if (next == ']')
                return true;
            if (next != ',')
                return false;
        }
    }

    bool hex4(std::uint32_t& out) {
        if (pos_ + 4 > s_.size())
            return false;
        const auto [end, error] = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, out, 16);
        if (error != std::errc() || end != s_.data() + pos_ + 4)
            return false;
        pos_ += 4;
        return true;
    }

    // Entered on the opening quote; unescaped bytes are copied as they are, so UTF-8 passes
    // through unchanged. A raw control character below 0x20, an unknown escape or a missing
    // closing quote (the final return) fails.
    bool string(std::string& out) {
        ++pos_; // the opening quote
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size())
                return false;
            const char e = s_[pos_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t c1 = 0;
                if (!hex4(c1))
                    return false;
                if (c1 >= 0xD800 && c1 < 0xDC00) {
                    std::uint32_t c2 = 0;
                    if (!literal("\\u") || !hex4(c2) || c2 < 0xDC00 || c2 >= 0xE000)
                        return false;
                    c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                } else if (c1 >= 0xDC00 && c1 < 0xE000) {
                    return false;
                }
                appendUtf8(out, c1);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // from_chars reads as much of a double as it can and reports where it stopped; end == begin
    // means nothing numeric was there, such as a stray ']', and an out-of-range value reports an
    // error and fails too.
    bool number(Json& out) {
        out.kind = Json::Number;
        const char* begin = s_.data() + pos_;
        const auto [end, error] = std::from_chars(begin, s_.data() + s_.size(), out.number);
        if (error != std::errc() || end == begin)
            return false;
        pos_ += static_cast<std::size_t>(end - begin);
        return true;
    }

    // s_ is the whole text and pos_ the next unread byte; each method leaves pos_ just after what
    // it consumed.
    std::string_view s_;
    std::size_t pos_ = 0;
};

// Adds a view for each node of type con or floating_con whose pid is a positive number below 2^32,
// then recurses into both nodes and floating_nodes, so tiled and floating windows on every branch
// are found. Nodes that fail the test are not added but are still walked.
void collectViews(const Json& node, std::vector<SwayView>& views) {
    const Json* pid = node.member("pid");
    const std::string type = node.string("type");
    if (pid && pid->kind == Json::Number && (type == "con" || type == "floating_con") &&
        pid->number > 0 && pid->number < 4294967296.0) {
        SwayView view;
        view.processId = static_cast<std::uint64_t>(pid->number);
        view.title = node.string("name");
        view.appId = node.string("app_id");
        // Where app_id is empty, class under window_properties stands in, if that object is
        // present.
        if (const Json* x = node.member("window_properties"); view.appId.empty() && x)
            view.appId = x->string("class");
        views.push_back(std::move(view));
    }
    for (const char* children : {"nodes", "floating_nodes"})
        if (const Json* list = node.member(children); list && list->kind == Json::Array)
            for (const Json& child : list->items)
                collectViews(child, views);
}

// Reads a 32-bit word in host byte order at the offset; memcpy avoids an unaligned load. The
// caller must make sure four bytes exist there.
std::uint32_t readWord(std::string_view bytes, std::size_t at) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

} // namespace

// Magic, payload length, type, payload, with length and type copied as raw host-order bytes; an
// empty get_tree request is just the 14 header bytes with length 0 and type 4.
std::string swayMessage(std::uint32_t type, std::string_view payload) {
    std::string out(kMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(reinterpret_cast<const char*>(&type), sizeof type);
    out.append(payload);
    return out;
}

// Checks magic and type, then returns the payload only when all the bytes the length declares have
// arrived; bytes after it are ignored. Example: a header declaring 100 with 60 payload bytes
// present gives nothing, and the caller reads more and asks again.
std::optional<std::string> swayReplyPayload(std::string_view bytes, std::uint32_t type) {
    if (bytes.size() < kHeaderSize || bytes.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    const std::uint32_t length = readWord(bytes, kMagic.size());
    // The subtraction comes after bytes.size() >= kHeaderSize was checked, so it cannot wrap.
    if (readWord(bytes, kMagic.size() + sizeof length) != type ||
        bytes.size() - kHeaderSize < length)
        return std::nullopt;
    return std::string(bytes.substr(kHeaderSize, length));
}

// Nothing unless the text parses as JSON with an object at the root; an empty vector is a valid
// answer for a tree without windows.
std::optional<std::vector<SwayView>> swayViews(std::string_view treeJson) {
    const std::optional<Json> root = Parser(treeJson).document();
    if (!root || root->kind != Json::Object)
        return std::nullopt;
    std::vector<SwayView> views;
    collectViews(*root, views);
    return views;
}

// Opens a non-blocking socket, sends the frame, then reads until a whole reply of the requested
// type has arrived; every wait shares one deadline counted from after connect.
std::optional<std::string> swayRequest(const std::string& socketPath, std::uint32_t type,
                                       std::string_view payload, int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An empty path, or one that leaves no room for a terminating NUL in sun_path, is refused;
    // address was zeroed, so the copied path stays terminated.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return std::nullopt;
    // Closes the socket on every return path, the successful one included.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    // Any connect failure gives nothing at once; no retry is made.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;

    // One deadline for the whole exchange: with a timeoutMs of 200, a send that took 150 ms leaves
    // only 50 ms for the reply.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Waits for the socket until the deadline; false once it has passed or the socket failed.
    const auto ready = [&](short events) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Less than one whole millisecond left counts as expired, so poll is never given 0 or
            // a negative, endless timeout.
            if (left.count() <= 0)
                return false;
            pollfd p{fd, events, 0};
            const int n = poll(&p, 1, static_cast<int>(left.count()));
            if (n < 0 && errno == EINTR)
                continue;
            // POLLHUP counts as ready so that the next send or recv reports the closed peer
            // instead of waiting out the deadline.
            return n > 0 && (p.revents & (events | POLLHUP)) != 0;
        }
    };

    const std::string request = swayMessage(type, payload);
    for (std::size_t sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; EINTR retries at once, EAGAIN
        // waits for room until the deadline.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return std::nullopt;
        else if (n < 0 && errno == EAGAIN && !ready(POLLOUT))
            return std::nullopt;
    }
    std::string reply;
    // Reads in 64 KiB chunks; a large tree arrives over many recv calls.
    char buffer[65536];
    for (;;) {
        // Once the header is in, it is checked before every further read, so a reply that is not
        // sway's, declares more than kLargestReply bytes or answers another type is dropped early
        // instead of being buffered.
        if (reply.size() >= kHeaderSize) {
            // Not sway's framing, too long, or a reply to something else.
            if (std::string_view(reply).substr(0, kMagic.size()) != kMagic ||
                readWord(reply, kMagic.size()) > kLargestReply ||
                readWord(reply, kMagic.size() + sizeof(std::uint32_t)) != type)
                return std::nullopt;
            // Returns as soon as the declared length is complete; until then the loop reads more.
            if (auto whole = swayReplyPayload(reply, type))
                return whole;
        }
        // recv returning 0 means the peer closed; any error other than EAGAIN or EINTR also ends
        // the exchange.
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return std::nullopt; // closed before the reply was whole
        else if (errno == EAGAIN && !ready(POLLIN))
            return std::nullopt;
    }
}

} // namespace lumicue::platform::wayland
