#include "runtime/internal/WakeUpLead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace {

using forms::Micros;
using forms::WakeUpLead;

void learnAll(WakeUpLead& lead, const std::vector<Micros>& latenesses)
{
    for (Micros lateness : latenesses)
        lead.learn(lateness);
}

// Wake-ups of a machine that wakes 160 to 240 µs late.
std::vector<Micros> lateWakeUps(std::size_t count)
{
    const Micros pattern[] = {200, 160, 240, 190, 210, 180, 220, 205};
    std::vector<Micros> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(pattern[i % std::size(pattern)]);
    return out;
}

TEST(WakeUpLeadTest, LeadsByTheMedianOfRecentLatenessOnceItHasLearntEnough)
{
    WakeUpLead lead;
    learnAll(lead, lateWakeUps(WakeUpLead::FirstLesson - 1));
    EXPECT_EQ(lead.lead(), 0) << "a few wake-ups teach nothing yet";
    EXPECT_EQ(lead.jitter(), 0);

    lead.learn(200);
    // Sorted: 160 180 190 200 200 210 220 240; the middle one of eight is 200.
    EXPECT_EQ(lead.lead(), 200);
    // The earliest wake-up came 40 µs before the median: a tick may come that early, no earlier.
    EXPECT_EQ(lead.jitter(), 40);
}

TEST(WakeUpLeadTest, FollowsTheMachineAsItsLoadChangesAndForgetsOldWakeUps)
{
    WakeUpLead lead;
    learnAll(lead, lateWakeUps(WakeUpLead::Window));
    const Micros quiet = lead.lead();
    EXPECT_GE(quiet, 190);
    EXPECT_LE(quiet, 210);

    // Later the machine is busier and wakes about 600 µs late.
    for (std::size_t i = 0; i < WakeUpLead::Window; ++i)
        lead.learn(600 + static_cast<Micros>(i % 3) * 10);
    EXPECT_EQ(lead.lead(), 610);
    EXPECT_EQ(lead.jitter(), 10) << "the quiet wake-ups are forgotten";
}

TEST(WakeUpLeadTest, NeverLeadsByMoreThanItsBound)
{
    // A stalled machine (wake-ups tens of milliseconds late) and one stray
    // wake-up that came early are both bounded: the lead stays at its
    // bound and the jitter never says a tick may come earlier than the lead.
    WakeUpLead lead;
    learnAll(lead, std::vector<Micros>(WakeUpLead::Window - 1, 50000));
    lead.learn(-300);
    EXPECT_EQ(lead.lead(), WakeUpLead::MaxLead);
    EXPECT_EQ(lead.jitter(), WakeUpLead::MaxLead);
    EXPECT_LE(lead.jitter(), lead.lead());
}

TEST(WakeUpLeadTest, KeepsTheMedianAndTheEarliestOfTheWindowThroughEveryWakeUp)
{
    // The window is kept in order as wake-ups come and go, not sorted each
    // time: after every one of many wake-ups, repeats, stalls and early ones
    // among them, the lead and the jitter are those of the last Window
    // wake-ups sorted afresh.
    std::mt19937 random(26);
    std::uniform_int_distribution<Micros> latenessOf(-200, WakeUpLead::MaxLead + 500);
    std::uniform_int_distribution<Micros> repeatOf(0, 3);
    WakeUpLead lead;
    std::deque<Micros> window;
    Micros last = 0;
    for (int i = 0; i < 2000; ++i) {
        const Micros lateness = repeatOf(random) == 0 ? last : latenessOf(random);
        last = lateness;
        lead.learn(lateness);
        window.push_back(std::clamp<Micros>(lateness, 0, WakeUpLead::MaxLead));
        if (window.size() > WakeUpLead::Window)
            window.pop_front();
        if (window.size() < WakeUpLead::FirstLesson)
            continue;
        std::vector<Micros> sorted(window.begin(), window.end());
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(lead.lead(), sorted[sorted.size() / 2]) << "after wake-up " << i;
        ASSERT_EQ(lead.jitter(), sorted[sorted.size() / 2] - sorted.front()) << "after wake-up " << i;
    }
}

} // namespace
