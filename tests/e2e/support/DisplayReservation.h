#pragma once

#include <string>

namespace kazami::e2e {

// An X display number that no X server on the machine takes while the
// object lives, with no server behind it. It is claimed the way X servers
// claim theirs: the lock file /tmp/.X<n>-lock, naming a live process, which
// every server checks before it takes a number, and the abstract socket
// that clients try before the socket file, bound but never listening, so
// that no server can bind it either and a client finds nobody there. A
// proxy that takes its display number on trust (xtrace listens on the
// socket file alone and checks for no lock) can then listen on it, and a
// client given the display reaches the proxy and no other server.
class DisplayReservation {
public:
    DisplayReservation();
    ~DisplayReservation();
    DisplayReservation(const DisplayReservation&) = delete;
    DisplayReservation& operator=(const DisplayReservation&) = delete;

    bool held() const { return number_ >= 0; }
    // For example ":1042".
    const std::string& display() const { return display_; }

private:
    int number_ = -1;
    int socket_ = -1;
    std::string display_;
    std::string lock_;
};

} // namespace kazami::e2e
