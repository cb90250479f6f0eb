#include "internal/WakeUpLead.h"

#include <algorithm>

namespace forms {

void WakeUpLead::learn(Micros lateness)
{
    // A wake-up later than the bound says only that the bound is reached.
    const auto bounded = static_cast<Lateness>(std::clamp<Micros>(lateness, 0, MaxLead));
    const auto begin = ordered_.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(count_);
    if (count_ == Window) {
        // The newest takes the oldest's place in the ordered window, and
        // moves from there to where it belongs: only the wake-ups between
        // the two places move, one place each, and recent ones are mostly
        // alike.
        auto slot = std::lower_bound(begin, end, recent_[next_]);
        for (; slot + 1 != end && *(slot + 1) < bounded; ++slot)
            *slot = *(slot + 1);
        for (; slot != begin && *(slot - 1) > bounded; --slot)
            *slot = *(slot - 1);
        *slot = bounded;
    } else {
        // The new one goes in above those no later than it.
        const auto place = std::upper_bound(begin, end, bounded);
        std::move_backward(place, end, end + 1);
        *place = bounded;
        ++count_;
    }
    recent_[next_] = bounded;
    next_ = static_cast<std::uint8_t>((next_ + 1) % Window);
    if (count_ < FirstLesson)
        return;
    lead_ = ordered_[count_ / 2];
    jitter_ = lead_ - ordered_.front();
}

} // namespace forms
