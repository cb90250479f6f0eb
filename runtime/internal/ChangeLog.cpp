#include "internal/ChangeLog.h"

namespace forms {

ChangeLog::ChangeLog(const std::string& path)
    : file_(std::fopen(path.c_str(), "w"))
{
}

ChangeLog::~ChangeLog()
{
    if (!file_)
        return;
    aboutToWait();
    std::fclose(file_);
}

void ChangeLog::changed(const ControlChange& change)
{
    if (file_)
        pending_.push_back(change);
}

void ChangeLog::aboutToWait()
{
    if (pending_.empty())
        return;
    for (const ControlChange& change : pending_) {
        // Captions hold line breaks; the log keeps one change a line.
        std::string text;
        for (char c : change.text)
            text += (c == '\r' || c == '\n') ? '|' : c;
        std::fprintf(file_, "%lld %s %s %.1f %s\n", static_cast<long long>(change.time), change.control.c_str(),
                     PropertyName(change.property), change.number, text.c_str());
    }
    pending_.clear();
    // Whoever reads the record as the program runs sees every change made
    // before this wait.
    std::fflush(file_);
}

} // namespace forms
