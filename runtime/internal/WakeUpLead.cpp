#include "internal/WakeUpLead.h"

#include <algorithm>

namespace forms {

void WakeUpLead::learn(Micros lateness)
{
    // A wake-up later than the bound says only that the bound is reached.
    recent_[next_] = std::clamp<Micros>(lateness, 0, MaxLead);
    next_ = (next_ + 1) % Window;
    count_ = std::min(count_ + 1, Window);
    if (count_ < FirstLesson)
        return;
    std::array<Micros, Window> sorted = recent_;
    const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
    std::sort(sorted.begin(), end);
    lead_ = sorted[count_ / 2];
    jitter_ = lead_ - sorted.front();
}

} // namespace forms
