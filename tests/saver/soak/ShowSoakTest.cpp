#include "ScopedScreenMetrics.h"
#include "StageWatch.h"
#include "TestAccess.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/Screen.h"
#include "saver/Form1.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace kazami;

namespace {

constexpr int Cycles = 1000;
// Painting the stage costs four fifths of a cycle's time. The first cycles
// are painted, enough for a leak of a few bytes a frame to pass 1 MB; the
// rest check the show itself, its timers and controls, with updates of the
// window turned off.
constexpr int PaintedCycles = 20;
constexpr long AllowedGrowthBytes = 1024 * 1024;
constexpr double MicrosPerSecond = 1e6;

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// AddressSanitizer holds freed memory back in quarantine, so resident memory
// grows there whether the program leaks or not; in that build the leak
// checker stands in for this measure.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ResidentMemoryMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ResidentMemoryMeaningful = false;
#else
constexpr bool ResidentMemoryMeaningful = true;
#endif
#else
constexpr bool ResidentMemoryMeaningful = true;
#endif

} // namespace

// A thousand cycles of the show, about eighty hours of it, on the virtual
// clock: every scene begins and ends on an empty stage, in the show's order,
// and the memory the process holds after the first cycle does not grow.
TEST(ShowSoak, AThousandCyclesKeepTheStageAndTheMemory)
{
    const testkit::ScopedScreenMetrics screen(1024, 768, forms::Screen::StandardTwipsPerPixel);
    testkit::VirtualClock clock;
    soak::StageWatch watch;
    forms::Application app(clock);
    forms::TestAccess::setObserver(app, &watch);

    long afterFirstCycle = 0;
    long peakGrowth = 0;
    int peakCycle = 0;
    const auto started = std::chrono::steady_clock::now();
    auto firstCycleDone = started;
    watch.onCycle = [&](int cycle) {
        const long resident = residentBytes();
        if (cycle == PaintedCycles)
            Form1::instance().nativeWidget()->setUpdatesEnabled(false);
        if (cycle == 1) {
            afterFirstCycle = resident;
            firstCycleDone = std::chrono::steady_clock::now();
        } else if (resident - afterFirstCycle > peakGrowth) {
            peakGrowth = resident - afterFirstCycle;
            peakCycle = cycle;
        }
        if (cycle == Cycles)
            forms::End();
    };

    const int status = app.run([] { Form1::instance().Show(); });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    const std::chrono::duration<double> first = firstCycleDone - started;
    forms::TestAccess::setObserver(app, nullptr);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(watch.cycles(), Cycles);
    EXPECT_EQ(watch.faults(), 0);
    for (const std::string& note : watch.faultNotes())
        ADD_FAILURE() << note;
    std::printf("%d cycles (%.1f hours of show) in %.1f s, the first in %.2f s; resident memory after the first "
                "cycle %.1f MB, largest growth %.0f kB (cycle %d)\n",
                watch.cycles(), clock.now() / MicrosPerSecond / 3600, took.count(), first.count(),
                afterFirstCycle / 1048576.0, peakGrowth / 1024.0, peakCycle);
    if (ResidentMemoryMeaningful) {
        EXPECT_LE(peakGrowth, AllowedGrowthBytes) << "resident memory grew after the first cycle";
    }
}
