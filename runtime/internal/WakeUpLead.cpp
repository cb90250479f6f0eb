#include "internal/WakeUpLead.h"

#include <algorithm>

namespace forms {

void WakeUpLead::learn(Micros lateness)
{
    // A wake-up later than the bound says only that the bound is reached.
    const Micros bounded = std::clamp<Micros>(lateness, 0, MaxLead);
    auto end = ordered_.begin() + static_cast<std::ptrdiff_t>(count_);
    if (count_ == Window) {
        // The oldest wake-up leaves the ordered window: the ones above it
        // move down one place.
        const auto oldest = std::lower_bound(ordered_.begin(), end, recent_[next_]);
        std::move(oldest + 1, end, oldest);
        --end;
    } else {
        ++count_;
    }
    // The new one goes in above those no later than it.
    const auto place = std::upper_bound(ordered_.begin(), end, bounded);
    std::move_backward(place, end, end + 1);
    *place = bounded;
    recent_[next_] = bounded;
    next_ = (next_ + 1) % Window;
    if (count_ < FirstLesson)
        return;
    lead_ = ordered_[count_ / 2];
    jitter_ = lead_ - ordered_.front();
}

} // namespace forms
