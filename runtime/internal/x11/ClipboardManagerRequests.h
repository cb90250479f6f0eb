#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <functional>

namespace forms {

class XConnections;

// The request that asks a desktop's clipboard manager to take a copy of the
// clipboard (the ICCCM SAVE_TARGETS request on the CLIPBOARD_MANAGER
// selection), and its answer. The request and the answer go over the
// program's own connection, while the toolkit's connection answers the
// manager's requests for the clipboard's contents, as it does whenever
// another program pastes.
class ClipboardManagerRequests {
public:
    // Asks over the program's own connection among `connections`, which
    // outlive the requests.
    explicit ClipboardManagerRequests(XConnections& connections);
    ~ClipboardManagerRequests();
    ClipboardManagerRequests(const ClipboardManagerRequests&) = delete;
    ClipboardManagerRequests& operator=(const ClipboardManagerRequests&) = delete;

    // Whether the toolkit runs on an X display that is still there, with
    // the program's own connection to it open.
    static bool available(const XConnections* connections);

    // Asks the manager, when one runs, and returns whether it did; from
    // then on `onAnswer` hears, on the toolkit's thread, that the manager
    // has answered or that the display has gone.
    bool ask(std::function<void()> onAnswer);
    // Whether the answer has come, among what has arrived so far.
    bool answered();

private:
    void read(const void* event);
    void answer();

    XConnections& connections_;
    std::uint32_t requestor_ = 0;
    bool answered_ = false;
    std::function<void()> onAnswer_;
};

} // namespace forms
