#include "internal/ChangeLog.h"

namespace forms {

ChangeLog::ChangeLog(const std::string& path)
    : file_(std::fopen(path.c_str(), "w"))
{
}

ChangeLog::~ChangeLog()
{
    if (file_)
        std::fclose(file_);
}

void ChangeLog::changed(const ControlChange& change)
{
    if (!file_)
        return;
    // Captions hold line breaks; the log keeps one change a line.
    std::string text;
    for (char c : change.text)
        text += (c == '\r' || c == '\n') ? '|' : c;
    std::fprintf(file_, "%lld %s %s %.1f %s\n", static_cast<long long>(change.time), change.control.c_str(),
                 PropertyName(change.property), change.number, text.c_str());
    // The process ends through End without unwinding this object's owner,
    // so every line goes out at once.
    std::fflush(file_);
}

} // namespace forms
