#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct xcb_connection_t;

namespace kazami::e2e {

// A desktop's clipboard manager in small, on a connection and a thread of
// its own: it owns CLIPBOARD_MANAGER, and when a program asks it to save
// the clipboard (SAVE_TARGETS) it fetches the targets the clipboard offers
// and the text, keeps them, and answers, as the ICCCM has it.
class ClipboardManager {
public:
    explicit ClipboardManager(const std::string& display);
    ~ClipboardManager();
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    // Whether it runs and owns CLIPBOARD_MANAGER.
    bool running() const { return running_; }
    int saveRequests();
    // The names of the targets and the UTF-8 text of the last save.
    std::vector<std::string> savedTargets();
    std::string savedText();

private:
    void serve();
    void save();
    // The clipboard converted to `target`, as bytes; empty when refused.
    std::string fetch(std::uint32_t target);
    std::uint32_t atom(const char* name);
    std::string atomName(std::uint32_t atom);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0;
    std::uint32_t manager_ = 0;
    std::uint32_t clipboard_ = 0;
    std::uint32_t saveTargets_ = 0;
    std::uint32_t targets_ = 0;
    std::uint32_t text_ = 0;
    std::uint32_t property_ = 0;
    bool running_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    int saves_ = 0;
    std::vector<std::string> savedTargets_;
    std::string savedText_;
};

} // namespace kazami::e2e
