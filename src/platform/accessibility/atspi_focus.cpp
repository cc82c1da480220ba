#include "platform/accessibility/atspi_focus.h"

#include <atspi/atspi.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace lumicue::platform {

namespace {

// A question the bus does not answer this fast is no answer: the send goes on as without.
constexpr auto kAnswerWait = std::chrono::milliseconds(250);
// Each call on the bus; a program that hangs must not hold the thread for long.
constexpr int kCallTimeoutMs = 200;
// Listing every program's windows, which no program that hangs may stretch beyond this.
constexpr auto kListWait = std::chrono::milliseconds(400);

std::u16string fromUtf8(const char* text) {
    std::u16string out;
    if (!text)
        return out;
    glong written = 0;
    gunichar2* utf16 = g_utf8_to_utf16(text, -1, nullptr, &written, nullptr);
    if (utf16) {
        out.assign(reinterpret_cast<const char16_t*>(utf16), static_cast<std::size_t>(written));
        g_free(utf16);
    }
    return out;
}

struct Unref {
    void operator()(gpointer object) const {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using Ref = std::unique_ptr<T, Unref>;

template <typename T> Ref<T> hold(T* object) {
    if (object)
        g_object_ref(object);
    return Ref<T>(object);
}

// What one program has told of its focus.
struct ProgramFocus {
    Ref<AtspiAccessible> focused; // the element that gained the focus last; null once it lost it
};

std::string toUtf8(const std::u16string& text) {
    std::string out;
    glong written = 0;
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()),
                                  static_cast<glong>(text.size()), nullptr, &written, nullptr);
    if (utf8) {
        out.assign(utf8, static_cast<std::size_t>(written));
        g_free(utf8);
    }
    return out;
}

// An element of a program that has left the bus has no application any more; the library would
// follow that null on any question.
bool alive(AtspiAccessible* element) {
    const AtspiObject* object = element ? ATSPI_OBJECT(element) : nullptr;
    return object && object->app && object->app->bus;
}

std::string nameOf(AtspiAccessible* element) {
    if (!alive(element))
        return {};
    GError* error = nullptr;
    gchar* name = atspi_accessible_get_name(element, &error);
    g_clear_error(&error);
    std::string out = name ? name : "";
    g_free(name);
    return out;
}

AtspiRole roleOf(AtspiAccessible* element) {
    if (!alive(element))
        return ATSPI_ROLE_INVALID;
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(element, &error);
    g_clear_error(&error);
    return role;
}

// Elements that surely take no typed text when they are not editable: a page's document (the
// focus after a click into the page), its parts, lists, links and the like.
bool takesNoText(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_HEADING:
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_LINK:
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TABLE_CELL:
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
    case ATSPI_ROLE_TREE_ITEM:
    case ATSPI_ROLE_PAGE_TAB:
    case ATSPI_ROLE_PAGE_TAB_LIST:
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_MENU_BAR:
    case ATSPI_ROLE_TOOL_BAR:
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_SPIN_BUTTON:
    case ATSPI_ROLE_ARTICLE:
    case ATSPI_ROLE_LANDMARK:
        return true;
    default:
        return false;
    }
}

// The window an element belongs to: its ancestor right below the application.
Ref<AtspiAccessible> topLevelOf(AtspiAccessible* element) {
    Ref<AtspiAccessible> current = hold(element);
    for (int depth = 0; current && alive(current.get()) && depth < 64; ++depth) {
        GError* error = nullptr;
        Ref<AtspiAccessible> parent(atspi_accessible_get_parent(current.get(), &error));
        g_clear_error(&error);
        if (!parent)
            return {};
        if (roleOf(parent.get()) == ATSPI_ROLE_APPLICATION)
            return current;
        current = std::move(parent);
    }
    return {};
}

class Listener final : public AtspiFocus {
public:
    bool begin() {
        std::promise<bool> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, &ready] { run(ready); });
        if (started.get())
            return true;
        thread_.join();
        return false;
    }

    ~Listener() override {
        if (!thread_.joinable())
            return;
        g_main_context_invoke(
            context_,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
    }

    FocusedElement focusedElement(std::uint64_t processId, const std::u16string& title) override {
        FocusedElement answer;
        ask([&] { answer = inspect(processId, toUtf8(title)); });
        return answer;
    }

    std::optional<std::u16string> fieldText(std::uint64_t processId,
                                            const std::u16string& title) override {
        std::optional<std::u16string> answer;
        ask([&] {
            const auto it = fields_.find({processId, toUtf8(title)});
            if (it != fields_.end())
                answer = textOf(it->second.get());
        });
        return answer;
    }

    bool focusField(std::uint64_t processId, const std::u16string& title) override {
        bool answer = false;
        ask([&] {
            const auto it = fields_.find({processId, toUtf8(title)});
            if (it == fields_.end() || !alive(it->second.get()))
                return;
            Ref<AtspiComponent> component(atspi_accessible_get_component_iface(it->second.get()));
            if (!component)
                return;
            GError* error = nullptr;
            answer = atspi_component_grab_focus(component.get(), &error);
            g_clear_error(&error);
        });
        return answer;
    }

    std::optional<std::vector<ProgramWindows>> programWindows() override {
        std::optional<std::vector<ProgramWindows>> answer;
        ask([&] { answer = listPrograms(); });
        return answer;
    }

private:
    static std::optional<std::vector<ProgramWindows>> listPrograms() {
        const auto deadline = std::chrono::steady_clock::now() + kListWait;
        Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop)
            return std::nullopt;
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(desktop.get(), &error);
        if (error) {
            g_clear_error(&error);
            return std::nullopt;
        }
        std::vector<ProgramWindows> programs;
        for (gint i = 0; i < count; ++i) {
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
            g_clear_error(&error);
            if (!app || !alive(app.get()))
                continue;
            ProgramWindows program;
            program.processId = atspi_accessible_get_process_id(app.get(), &error);
            g_clear_error(&error);
            // A program that does not answer may own the window asked about.
            const gint windows = atspi_accessible_get_child_count(app.get(), &error);
            for (gint w = 0; !error && w < windows; ++w) {
                if (std::chrono::steady_clock::now() > deadline)
                    return std::nullopt;
                Ref<AtspiAccessible> child(
                    atspi_accessible_get_child_at_index(app.get(), w, &error));
                if (error || !child || !alive(child.get()))
                    break;
                gchar* name = atspi_accessible_get_name(child.get(), &error);
                if (name && !error)
                    program.titles.emplace_back(name);
                g_free(name);
            }
            if (error) {
                g_clear_error(&error);
                return std::nullopt;
            }
            programs.push_back(std::move(program));
        }
        return programs;
    }

    void run(std::promise<bool>& ready) {
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        loop_ = g_main_loop_new(context_, FALSE);
        const int init = atspi_init();
        if (init != 0 && init != 1) {
            ready.set_value(false);
            cleanUp(false);
            return;
        }
        atspi_set_main_context(context_);
        atspi_set_timeout(kCallTimeoutMs, kCallTimeoutMs);
        listener_ = atspi_event_listener_new(
            [](AtspiEvent* event, void* self) {
                static_cast<Listener*>(self)->focusEvent(event);
                g_boxed_free(ATSPI_TYPE_EVENT, event);
            },
            this, nullptr);
        GError* error = nullptr;
        const bool listening =
            atspi_event_listener_register(listener_, "object:state-changed:focused", &error);
        g_clear_error(&error);
        if (!listening) {
            ready.set_value(false);
            cleanUp(true);
            return;
        }
        ready.set_value(true);
        g_main_loop_run(loop_);
        atspi_event_listener_deregister(listener_, "object:state-changed:focused", nullptr);
        cleanUp(true);
    }

    void cleanUp(bool initialised) {
        programs_.clear();
        fields_.clear();
        if (listener_)
            g_object_unref(listener_);
        listener_ = nullptr;
        if (initialised)
            atspi_exit();
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }

    void focusEvent(AtspiEvent* event) {
        if (!event->source || !alive(event->source))
            return;
        GError* error = nullptr;
        const guint pid = atspi_accessible_get_process_id(event->source, &error);
        g_clear_error(&error);
        if (pid == 0)
            return;
        ProgramFocus& program = programs_[pid];
        if (event->detail1)
            program.focused = hold(event->source);
        else if (program.focused.get() == event->source)
            program.focused.reset();
    }

    // The program's application on the bus; null when it has not registered one.
    static Ref<AtspiAccessible> application(std::uint64_t processId) {
        Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop)
            return {};
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(desktop.get(), &error);
        g_clear_error(&error);
        for (gint i = 0; i < count; ++i) {
            Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
            g_clear_error(&error);
            if (!app || !alive(app.get()))
                continue;
            const guint pid = atspi_accessible_get_process_id(app.get(), &error);
            g_clear_error(&error);
            if (pid == processId)
                return app;
        }
        return {};
    }

    // The window's own element: the application's child with the window's title (the only
    // child when there is one).
    static Ref<AtspiAccessible> windowElement(std::uint64_t processId, const std::string& title) {
        Ref<AtspiAccessible> app = application(processId);
        if (!app)
            return {};
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(app.get(), &error);
        g_clear_error(&error);
        Ref<AtspiAccessible> only;
        for (gint i = 0; i < count; ++i) {
            Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(app.get(), i, &error));
            g_clear_error(&error);
            if (!child)
                continue;
            if (nameOf(child.get()) == title)
                return child;
            if (count == 1)
                only = std::move(child);
        }
        return only;
    }

    // For a window whose program has reported no focus in it since we listen: the program
    // itself finds the focused element below the window's element, in one call, without our
    // walking its tree.
    static Ref<AtspiAccessible> searchFocused(std::uint64_t processId, const std::string& title) {
        Ref<AtspiAccessible> window = windowElement(processId, title);
        if (!window)
            return {};
        if (!alive(window.get()))
            return {};
        Ref<AtspiCollection> collection(atspi_accessible_get_collection_iface(window.get()));
        if (!collection)
            return {};
        Ref<AtspiStateSet> states(atspi_state_set_new(nullptr));
        atspi_state_set_add(states.get(), ATSPI_STATE_FOCUSED);
        Ref<AtspiMatchRule> rule(atspi_match_rule_new(
            states.get(), ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE, nullptr,
            ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, FALSE));
        GError* error = nullptr;
        GArray* found = atspi_collection_get_matches(
            collection.get(), rule.get(), ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
        g_clear_error(&error);
        Ref<AtspiAccessible> element;
        if (found) {
            if (found->len > 0)
                element.reset(g_array_index(found, AtspiAccessible*, 0));
            for (guint i = 1; i < found->len; ++i)
                g_object_unref(g_array_index(found, AtspiAccessible*, i));
            g_array_free(found, TRUE);
        }
        return element;
    }

    // The element's state now, not as cached from earlier events; null when it has no focus.
    static Ref<AtspiStateSet> focusedStates(AtspiAccessible* element) {
        if (!alive(element))
            return {};
        atspi_accessible_clear_cache(element);
        Ref<AtspiStateSet> states(atspi_accessible_get_state_set(element));
        if (!states || !atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED))
            return {};
        return states;
    }

    FocusedElement inspect(std::uint64_t processId, const std::string& title) {
        Ref<AtspiAccessible> element;
        Ref<AtspiStateSet> states;
        const auto it = programs_.find(processId);
        if (it != programs_.end() && it->second.focused) {
            Ref<AtspiAccessible> top = topLevelOf(it->second.focused.get());
            if (top && nameOf(top.get()) == title) {
                element = hold(it->second.focused.get());
                states = focusedStates(element.get());
            }
        }
        // The focus moved on and its event is yet to come, or it was reported in another
        // window of the program.
        if (!states) {
            element = searchFocused(processId, title);
            states = element ? focusedStates(element.get()) : Ref<AtspiStateSet>();
            if (!states)
                return {};
        }
        const AtspiRole role = roleOf(element.get());
        const bool editable = atspi_state_set_contains(states.get(), ATSPI_STATE_EDITABLE) &&
                              !atspi_state_set_contains(states.get(), ATSPI_STATE_READ_ONLY);
        if (!editable) {
            // A terminal takes typed text without calling itself editable; its text is the
            // whole screen, which proves nothing about one line.
            if (role == ATSPI_ROLE_TERMINAL)
                return {FocusKind::TextField, std::nullopt};
            if (role == ATSPI_ROLE_PUSH_BUTTON)
                return {FocusKind::Button, std::nullopt};
            // Only what surely takes no text holds a line; anything else is no proof either way.
            return {takesNoText(role) ? FocusKind::NotText : FocusKind::Unknown, std::nullopt};
        }
        fields_[{processId, title}] = hold(element.get());
        // A password's text is never read.
        if (role == ATSPI_ROLE_PASSWORD_TEXT)
            return {FocusKind::TextField, std::nullopt};
        return {FocusKind::TextField, textOf(element.get())};
    }

    static std::optional<std::u16string> textOf(AtspiAccessible* element) {
        if (!alive(element))
            return std::nullopt;
        GError* error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(element, &error);
        g_clear_error(&error);
        if (role == ATSPI_ROLE_PASSWORD_TEXT)
            return std::nullopt;
        Ref<AtspiText> text(atspi_accessible_get_text_iface(element));
        if (!text)
            return std::nullopt;
        const gint count = atspi_text_get_character_count(text.get(), &error);
        if (error) {
            g_clear_error(&error);
            return std::nullopt;
        }
        gchar* content = atspi_text_get_text(text.get(), 0, count, &error);
        if (error) {
            g_clear_error(&error);
            g_free(content);
            return std::nullopt;
        }
        std::u16string out = fromUtf8(content);
        g_free(content);
        return out;
    }

    // Runs the question on the listening thread and waits a moment for its answer. A question
    // not begun by then is dropped; one under way is waited for (its bus calls are bounded).
    void ask(const std::function<void()>& question) {
        struct Call {
            std::function<void()> question;
            std::mutex mutex;
            std::condition_variable answered;
            bool begun = false;
            bool done = false;
            bool abandoned = false;
        };
        auto call = std::make_shared<Call>();
        call->question = question;
        auto* owned = new std::shared_ptr<Call>(call);
        g_main_context_invoke_full(
            context_, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto& c = **static_cast<std::shared_ptr<Call>*>(data);
                std::unique_lock lock(c.mutex);
                if (!c.abandoned) {
                    c.begun = true;
                    lock.unlock();
                    c.question();
                    lock.lock();
                }
                c.done = true;
                c.answered.notify_all();
                return G_SOURCE_REMOVE;
            },
            owned, [](gpointer data) { delete static_cast<std::shared_ptr<Call>*>(data); });
        std::unique_lock lock(call->mutex);
        if (call->answered.wait_for(lock, kAnswerWait, [&] { return call->done; }))
            return;
        if (!call->begun) {
            call->abandoned = true; // the caller's answer stays unknown
            return;
        }
        call->answered.wait(lock, [&] { return call->done; });
    }

    std::thread thread_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    AtspiEventListener* listener_ = nullptr;
    std::map<std::uint64_t, ProgramFocus> programs_;
    // The text field last found focused in each window (process id, title).
    std::map<std::pair<std::uint64_t, std::string>, Ref<AtspiAccessible>> fields_;
};

} // namespace

AtspiFocus* AtspiFocus::shared() {
    // Never ended: the library cannot be set up again after atspi_exit, and its thread only
    // waits on the bus until the process exits.
    static AtspiFocus* const listener = []() -> AtspiFocus* {
        auto* l = new Listener;
        if (l->begin())
            return l;
        delete l;
        return nullptr;
    }();
    return listener;
}

} // namespace lumicue::platform
