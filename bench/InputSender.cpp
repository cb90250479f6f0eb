// Sends fake input to the X server for the benchmark, from one connection
// that stays open, so that the time from input to the saver's exit is not
// swamped by the start-up of an input tool.
//
// Reads one command a line from stdin:
//   key   presses and releases a letter key;
//   move  moves the pointer by a few pixels (to and fro on alternate moves).
// For each it sends the events, flushes them to the server, takes the
// CLOCK_MONOTONIC time, waits for a reply to a request sent after them (the
// server handles a client's requests in order, so by then it has processed
// the input), and prints "<sent> <processed>" in microseconds. It prints
// "ready" once connected, and "error <text>" for a command it cannot carry
// out.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

namespace {

// The letter pressed: any letter ends the saver; this one has a key on
// every keyboard map the X server starts with.
constexpr xcb_keysym_t LetterKeysym = 'a';
constexpr int MoveStepPixels = 4;
// Fake input takes effect at once rather than after a delay.
constexpr xcb_timestamp_t Immediately = XCB_CURRENT_TIME;
// XTEST's motion is relative to where the pointer is when the detail is 1.
constexpr std::uint8_t RelativeMotion = 1;
constexpr std::uint8_t NoDevice = XCB_NONE;
constexpr long MicrosPerSecond = 1000000;
constexpr long NanosPerMicro = 1000;

long long monotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * MicrosPerSecond + now.tv_nsec / NanosPerMicro;
}

class InputSender {
public:
    InputSender()
        : connection_(xcb_connect(nullptr, nullptr))
    {
    }

    ~InputSender() { xcb_disconnect(connection_); }

    InputSender(const InputSender&) = delete;
    InputSender& operator=(const InputSender&) = delete;

    // Checks the connection and the extension and finds the letter's key;
    // returns an explanation when something is missing.
    std::string open()
    {
        if (xcb_connection_has_error(connection_))
            return "cannot connect to the display";
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_test_id);
        if (!extension || !extension->present)
            return "the display has no XTEST extension";
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        letter_ = keycodeOf(LetterKeysym);
        if (letter_ == 0)
            return "no key of the keyboard map gives the letter";
        return {};
    }

    // Returns false when the connection has failed.
    bool key()
    {
        fake(XCB_KEY_PRESS, letter_, 0, 0);
        fake(XCB_KEY_RELEASE, letter_, 0, 0);
        return finish();
    }

    bool move()
    {
        const std::int16_t step = (moves_++ % 2 == 0) ? MoveStepPixels : -MoveStepPixels;
        fake(XCB_MOTION_NOTIFY, RelativeMotion, step, step);
        return finish();
    }

private:
    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y)
    {
        xcb_test_fake_input(connection_, type, detail, Immediately, root_, x, y, NoDevice);
    }

    bool finish()
    {
        xcb_flush(connection_);
        const long long sent = monotonicMicros();
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        const long long processed = monotonicMicros();
        if (!reply)
            return false;
        std::free(reply);
        std::printf("%lld %lld\n", sent, processed);
        std::fflush(stdout);
        return true;
    }

    xcb_keycode_t keycodeOf(xcb_keysym_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
        if (!mapping)
            return 0;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perKey = mapping->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        for (int i = 0; i < count && found == 0; ++i) {
            // Only the unshifted symbol counts, so that no modifier is needed.
            if (perKey > 0 && keysyms[i * perKey] == keysym)
                found = static_cast<xcb_keycode_t>(setup->min_keycode + i);
        }
        std::free(mapping);
        return found;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_keycode_t letter_ = 0;
    unsigned moves_ = 0;
};

} // namespace

int main()
{
    InputSender sender;
    const std::string problem = sender.open();
    if (!problem.empty()) {
        std::printf("error %s\n", problem.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string command;
    while (std::getline(std::cin, command)) {
        bool alive = true;
        if (command == "key") {
            alive = sender.key();
        } else if (command == "move") {
            alive = sender.move();
        } else {
            std::printf("error unknown command\n");
            std::fflush(stdout);
        }
        if (!alive) {
            std::printf("error the display connection failed\n");
            return 1;
        }
    }
    return 0;
}
