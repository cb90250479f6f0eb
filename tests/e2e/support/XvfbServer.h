#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace kazami::e2e {

// A private X server for one test: started on a free display number, gone
// with the object. Screens are given as "WIDTHxHEIGHT", 24 bits deep, or as
// "WIDTHxHEIGHTxDEPTH"; several screens can be joined into one desktop with
// Xinerama. Asked to, the server keeps a record of every connection its
// clients open, with the process each comes from (its audit trail).
class XvfbServer {
public:
    enum class Connections { Unrecorded, Recorded };

    explicit XvfbServer(std::vector<std::string> screens = {"1024x768"}, bool xinerama = false,
                        Connections connections = Connections::Unrecorded);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0 && !display_.empty(); }
    // For example ":93".
    const std::string& display() const { return display_; }
    // Ends the server now, as a session's end or a crash takes a display
    // away from its clients.
    void stop();
    // Stops the server's process and lets it go on again, as a hung
    // display stops answering its clients and comes back.
    void freeze();
    void thaw();

    // How many connections the process `pid` has opened to the server so
    // far, by the server's record; -1 when the connections are not recorded.
    int connectionsOpenedBy(pid_t pid) const;

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string record_;
};

} // namespace kazami::e2e
