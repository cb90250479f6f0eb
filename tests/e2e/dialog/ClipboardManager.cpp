/*
 * Plays the desktop's clipboard manager for a test: it owns the CLIPBOARD_MANAGER selection on an
 * X connection of its own and, when asked to save, reads the clipboard's target list and text. The
 * constructor prepares window and atoms, and starts the thread only once the ownership is
 * confirmed. From then until the join in the destructor, that thread alone uses the connection,
 * through serve, save and fetch. Its results reach the test through three fields guarded by the
 * mutex.
 */
#include "ClipboardManager.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kazami::e2e {
namespace {

// Also the longest an idle serve loop takes to notice stop_.
constexpr int PollMs = 20;
constexpr int AnswerTimeoutMs = 2000;
// X sets this bit in the type of events that a client sent. Selection answers come that way, so
// the bit is masked out before types are compared.
constexpr std::uint8_t SentEventBit = 0x80;
// More than any text the tests copy, in 32-bit units.
constexpr std::uint32_t MaxPropertyUnits = 1 << 20;

// xcb allocates replies with malloc and leaves freeing them to the caller.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

ClipboardManager::ClipboardManager(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr))
{
    if (xcb_connection_has_error(connection_))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    manager_ = atom("CLIPBOARD_MANAGER");
    clipboard_ = atom("CLIPBOARD");
    saveTargets_ = atom("SAVE_TARGETS");
    targets_ = atom("TARGETS");
    text_ = atom("UTF8_STRING");
    property_ = atom("KAZAMI_TEST_SAVED");
    // This request has no reply of its own, so the owner is asked for afterwards; only our own
    // window as the answer proves that the selection was taken.
    xcb_set_selection_owner(connection_, window_, manager_, XCB_CURRENT_TIME);
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, manager_), nullptr),
        &std::free);
    running_ = owner && owner->owner == window_;
    if (running_)
        thread_ = std::thread([this] { serve(); });
}

ClipboardManager::~ClipboardManager()
{
    // The join must come before the disconnect, as the thread still uses the connection. A save in
    // progress is finished first, because fetch watches its own deadline and not stop_.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    xcb_disconnect(connection_);
}

int ClipboardManager::saveRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return saves_;
}

std::vector<std::string> ClipboardManager::savedTargets()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return savedTargets_;
}

std::string ClipboardManager::savedText()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return savedText_;
}

void ClipboardManager::serve()
{
    pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!stop_ && !xcb_connection_has_error(connection_)) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection_);
        if (!event) {
            // Wait on the socket only when xcb has no event left: one it has already read into its
            // queue would not make the socket readable again.
            poll(&socket, 1, PollMs);
            continue;
        }
        if ((event->response_type & ~SentEventBit) == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            const bool saving = request->selection == manager_ && request->target == saveTargets_;
            // Saving comes before the answer, so the requestor hears of success only when the data
            // has been fetched.
            if (saving)
                save();
            // Anything else asked of the manager's selection is refused.
            xcb_selection_notify_event_t answer{};
            answer.response_type = XCB_SELECTION_NOTIFY;
            answer.time = request->time;
            answer.requestor = request->requestor;
            answer.selection = request->selection;
            answer.target = request->target;
            // In the selection protocol, a property of None tells the requestor that the request
            // was refused.
            answer.property = saving ? request->property : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
            xcb_send_event(connection_, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&answer));
            xcb_flush(connection_);
        }
        std::free(event);
    }
}

void ClipboardManager::save()
{
    std::vector<std::string> names;
    const std::string targets = fetch(targets_);
    bool hasText = false;
    // The target list arrives as packed four-byte atoms: 12 bytes give three names. An incomplete
    // atom at the end is ignored, and an empty answer gives no names.
    for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= targets.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t target;
        std::memcpy(&target, targets.data() + at, sizeof target);
        names.push_back(atomName(target));
        hasText = hasText || target == text_;
    }
    const std::string text = hasText ? fetch(text_) : std::string();
    // Locked only after both fetches, which may take up to two seconds each, so that the getters
    // do not wait for them. Count, targets and text then change together.
    std::lock_guard<std::mutex> lock(mutex_);
    ++saves_;
    savedTargets_ = names;
    savedText_ = text;
}

// Asks the clipboard's owner to convert to the target and returns the bytes it delivers. A
// refusal, a timeout, a lost connection and an empty value all give an empty string.
std::string ClipboardManager::fetch(std::uint32_t target)
{
    xcb_convert_selection(connection_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerTimeoutMs);
    while (std::chrono::steady_clock::now() < until && !xcb_connection_has_error(connection_)) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection_);
        if (!event) {
            poll(&socket, 1, PollMs);
            continue;
        }
        const bool notify = (event->response_type & ~SentEventBit) == XCB_SELECTION_NOTIFY;
        // The property is copied out here because the event is freed on the next line.
        const xcb_atom_t property = notify ? reinterpret_cast<xcb_selection_notify_event_t*>(event)->property : 0;
        std::free(event);
        if (!notify)
            continue;
        if (property == XCB_ATOM_NONE)
            return {};
        Reply<xcb_get_property_reply_t> value(
            xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, MaxPropertyUnits),
                nullptr),
            &std::free);
        if (!value)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(value.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
    }
    return {};
}

std::uint32_t ClipboardManager::atom(const char* name)
{
    // The 0 lets the server create an atom that does not exist yet. Without a reply the result is
    // 0, which is None.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : 0;
}

std::string ClipboardManager::atomName(std::uint32_t atom)
{
    Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr), &std::free);
    if (!reply)
        return {};
    // The name in the reply has no terminating zero, so its length has to be passed along.
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

} // namespace kazami::e2e
