// Which program owns a wlroots window, for the focus check: sway's tree read over its IPC socket
// (framing, JSON, the views in it) and the matching of a listed window to one view, or to one
// program on the accessibility bus by its title.

#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/window_owner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace lumicue::platform;
using namespace lumicue::platform::wayland;

namespace {

// Shaped as sway 1.7 answers get_tree: outputs, workspaces, split containers, tiled and
// floating views, an XWayland view with a class instead of an app_id.
const char* const kTree = R"({
  "id": 1, "type": "root", "name": "root", "nodes": [
    {"id": 2, "type": "output", "name": "__i3", "nodes": [
      {"id": 3, "type": "workspace", "name": "__i3_scratch", "nodes": [], "floating_nodes": [
        {"id": 9, "type": "floating_con", "name": "Scratch", "pid": 500, "app_id": "foot",
         "nodes": [], "floating_nodes": []}]}]},
    {"id": 4, "type": "output", "name": "HEADLESS-1", "nodes": [
      {"id": 5, "type": "workspace", "name": "1", "nodes": [
        {"id": 6, "type": "con", "name": null, "layout": "splitv", "nodes": [
          {"id": 7, "type": "con", "name": "SHOWROOM back", "pid": 1201, "app_id": "chromium",
           "shell": "xdg_shell", "rect": {"x": 0, "y": 0}, "marks": [], "focused": true,
           "nodes": [], "floating_nodes": []},
          {"id": 8, "type": "con", "name": "\u30b3\u30e1\u30f3\u30c8 \ud83c\udfa4 \"live\"",
           "pid": 1300, "app_id": null, "shell": "xwayland",
           "window_properties": {"class": "Firefox", "instance": "Navigator"},
           "nodes": [], "floating_nodes": []}]}],
        "floating_nodes": [
        {"id": 10, "type": "floating_con", "name": "Lumicue", "pid": 42, "app_id": "lumicue",
         "nodes": [], "floating_nodes": []}]}]}]
})";

// Views come back depth-first, with a workspace's tiled nodes before its floating ones: 500, 1201,
// 1300, 42. The XWayland view has a null app_id, so its class stands in its place. Escapes in
// titles are decoded, a surrogate pair into one character.
TEST(SwayTree, EveryViewIsReadWithItsProcessTitleAndAppId) {
    const auto views = swayViews(kTree);
    ASSERT_TRUE(views);
    const std::vector<SwayView> expected = {
        {500, "foot", "Scratch"},
        {1201, "chromium", "SHOWROOM back"},
        {1300, "Firefox", "コメント 🎤 \"live\""},
        {42, "lumicue", "Lumicue"},
    };
    EXPECT_EQ(*views, expected);
}

// Malformed JSON, text after the value, or a root that is not an object all give no result at all,
// not an empty list. The 5000-deep nesting is refused instead of parsed.
TEST(SwayTree, TextThatIsNoTreeGivesNothing) {
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut short", std::string(kTree).substr(0, 300)},
        {"trailing text", std::string(kTree) + "x"},
        {"an array, not a node", "[]"},
        {"unknown escape", R"({"name": "a\qb"})"},
        {"lone low surrogate", R"({"name": "\udc00"})"},
        {"high surrogate without its pair", R"({"name": "\ud83c!"})"},
        {"control character in a string", "{\"name\": \"a\nb\"}"},
        {"missing value", R"({"pid": })"},
        {"missing comma", R"({"a": 1 "b": 2})"},
        {"nested beyond any tree", "{\"nodes\": " + deep + "}"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(swayViews(c.text)) << c.why;
    // Nodes without a number for pid, or not a window's type, are not views.
    const auto none = swayViews(
        R"({"type": "root", "nodes": [{"type": "con", "pid": "12", "name": "a"},
            {"type": "workspace", "pid": 7, "name": "1"}, {"type": "con", "pid": 0}]})");
    // A well-formed tree without views is a result, only an empty one. This sets it apart from the
    // failures above.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

// viewOwner gives the pid of the one view whose title and app id both match exactly, case
// included. It gives 0 when there is no match, more than one match, or a match whose pid is 0.
TEST(WindowOwner, OnlyASingleViewWithTitleAndAppIdAnswers) {
    const std::vector<SwayView> views = {
        {100, "chromium", "SHOWROOM a"},    {101, "chromium", "SHOWROOM twin"},
        {102, "chromium", "SHOWROOM twin"}, {200, "org.gnome.gedit", "SHOWROOM a"},
        {0, "foot", "no process"},
    };
    const struct {
        const char* title;
        const char* appId;
        std::uint64_t owner;
    } cases[] = {
        {"SHOWROOM a", "chromium", 100},  {"SHOWROOM a", "org.gnome.gedit", 200},
        {"SHOWROOM twin", "chromium", 0}, // two windows alike: not guessed
        {"SHOWROOM a", "firefox", 0},     {"showroom a", "chromium", 0},
        {"no process", "foot", 0},        {"", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewOwner(views, c.title, c.appId), c.owner) << c.title << " / " << c.appId;
}

// Windows are counted, not programs. "SHOWROOM b" in two programs and "Twice" twice in one both
// give 0. A pid of 0 and an empty title give 0 too, even where a program lists an empty title.
TEST(WindowOwner, OnlyASingleTopLevelOfThatTitleOnTheBusAnswers) {
    const std::vector<ProgramWindows> programs = {
        {300, {"SHOWROOM a", "SHOWROOM b"}},
        {301, {"Editor", "SHOWROOM b"}},
        {302, {"Twice", "Twice"}},
        {0, {"Ghost"}},
        {303, {""}},
    };
    const struct {
        const char* title;
        std::uint64_t owner;
    } cases[] = {
        {"SHOWROOM a", 300}, {"Editor", 301}, {"SHOWROOM b", 0}, {"Twice", 0},
        {"Ghost", 0},        {"", 0},         {"Missing", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(onlyProgramWithWindow(programs, c.title), c.owner) << c.title;
}

// The framing is the i3 IPC form: the "i3-ipc" magic, 8 header bytes for payload length and type,
// then the payload, so "{}" makes 6 + 8 + 2 = 16 bytes. A reply is refused if the type differs,
// the payload is short, the header is cut, or the magic is wrong.
TEST(SwayIpc, MessagesAreFramedAndOnlyAWholeReplyOfTheTypeIsRead) {
    const std::string message = swayMessage(kSwayGetTree, "{}");
    ASSERT_EQ(message.size(), 6u + 8u + 2u);
    EXPECT_EQ(message.substr(0, 6), "i3-ipc");
    EXPECT_EQ(swayReplyPayload(message, kSwayGetTree), "{}");
    EXPECT_EQ(swayReplyPayload(swayMessage(kSwayGetTree, ""), kSwayGetTree), "");
    EXPECT_FALSE(swayReplyPayload(message, 0)) << "a reply to another request";
    EXPECT_FALSE(swayReplyPayload(message.substr(0, message.size() - 1), kSwayGetTree));
    EXPECT_FALSE(swayReplyPayload(message.substr(0, 10), kSwayGetTree));
    EXPECT_FALSE(swayReplyPayload("i4-ipc" + message.substr(6), kSwayGetTree));
}

// A socket that plays sway for one connection: reads the request, then answers as told.
class FakeSway {
public:
    // The path carries the pid so that test processes running side by side do not share a socket.
    // A file left from an earlier run is unlinked first, so bind can succeed.
    explicit FakeSway(std::function<void(int fd, const std::string& request)> answer) {
        path_ = (std::filesystem::temp_directory_path() /
                 ("lumicue-fake-sway-" + std::to_string(getpid()) + ".sock"))
                    .string();
        unlink(path_.c_str());
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // At most sizeof sun_path - 1 bytes are copied into the zeroed address, so the path stays
        // NUL-terminated.
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 1) != 0)
            ADD_FAILURE() << "no fake socket";
        // The thread serves one connection. It reads up to 14 bytes, the header of a request with
        // an empty payload, and gives whatever arrived to the answer.
        thread_ = std::thread([this, answer] {
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            std::string request(14, '\0');
            std::size_t got = 0;
            while (got < request.size()) {
                const ssize_t n = read(fd, request.data() + got, request.size() - got);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            request.resize(got);
            answer(fd, request);
            close(fd);
        });
    }
    // shutdown comes before join, so a thread still waiting in accept returns with an error and
    // can finish. The listener is closed only after the thread is done with it.
    ~FakeSway() {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
        unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int listener_ = -1;
    std::thread thread_;
};

// Loops over partial writes and stops silently once write returns zero or fails.
void writeAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// The reply is split at byte 9, inside the 14-byte header, and again at 509, inside the text, with
// pauses between. swayRequest has to gather the pieces until the whole length has arrived.
TEST(SwayIpc, TheTreeIsAskedForAndReadAcrossPieces) {
    std::string seen;
    {
        FakeSway sway([&](int fd, const std::string& request) {
            seen = request;
            const std::string reply = swayMessage(kSwayGetTree, kTree);
            // Split inside the header and inside the text.
            writeAll(fd, reply.substr(0, 9));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            writeAll(fd, reply.substr(9, 500));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            writeAll(fd, reply.substr(509));
        });
        // 5000 is the bound in milliseconds; this answer comes well within it.
        const auto tree = swayRequest(sway.path(), kSwayGetTree, {}, 5000);
        ASSERT_TRUE(tree);
        EXPECT_EQ(*tree, kTree);
    }
    // Checked after the block: the destructor joined the server thread, so reading seen no longer
    // races with it.
    EXPECT_EQ(seen, swayMessage(kSwayGetTree, ""));
}

// Each peer has to give nothing within the 200 ms bound. A missing socket and a path longer than
// sun_path give nothing as well.
TEST(SwayIpc, APeerThatDoesNotAnswerRightGivesNothing) {
    const struct {
        const char* why;
        std::function<void(int, const std::string&)> answer;
    } cases[] = {
        // Holds the connection until the asker gives up: without its own bound it would hang.
        {"silent",
         [](int fd, const std::string&) {
             // Blocks in read until the asker closes its end, so only the asker's own bound ends
             // the wait.
             char c;
             (void)read(fd, &c, 1);
         }},
        {"closes midway",
         [](int fd, const std::string&) {
             writeAll(fd, swayMessage(kSwayGetTree, kTree).substr(0, 100));
         }},
        {"answers another request",
         [](int fd, const std::string&) { writeAll(fd, swayMessage(0, "[]")); }},
        {"speaks another protocol",
         [](int fd, const std::string&) { writeAll(fd, "HTTP/1.1 400 Bad Request\r\n\r\n"); }},
    };
    for (const auto& c : cases) {
        // A fresh server for each case; its destructor joins the thread before the next case binds
        // the same path.
        FakeSway sway(c.answer);
        EXPECT_FALSE(swayRequest(sway.path(), kSwayGetTree, {}, 200)) << c.why;
    }
    EXPECT_FALSE(swayRequest("/nonexistent/sway-ipc.sock", kSwayGetTree, {}, 200));
    EXPECT_FALSE(swayRequest(std::string(200, 'x'), kSwayGetTree, {}, 200)) << "path too long";
}

} // namespace
