#include "internal/EventWaiter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <dirent.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string_view>

namespace forms {
namespace {

// A probe that another wake-up or a busy descriptor confused is made again.
constexpr int ProbeAttempts = 4;
// The toolkit's platforms whose events reach the loop through its wake-up:
// the X reader thread's hand-over, and a platform without events of its own.
constexpr std::string_view PlatformsWokenByHandOver[] = {"xcb", "offscreen"};
constexpr int DecimalBase = 10;

std::vector<int>& watchedDescriptors()
{
    static std::vector<int> fds;
    return fds;
}

std::vector<const QTimer*>& timersOnTime()
{
    static std::vector<const QTimer*> timers;
    return timers;
}

// Counts the changes of the watched descriptors, so a waiter knows when to
// make its poll list again.
unsigned& descriptorsChanged()
{
    static unsigned changes = 1;
    return changes;
}

std::vector<int> openDescriptors()
{
    std::vector<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return fds;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, DecimalBase);
        if (end != entry->d_name && *end == '\0' && fd != own)
            fds.push_back(static_cast<int>(fd));
    }
    closedir(dir);
    return fds;
}

// The descriptors of `fds` that are readable now (or, with `ready` false,
// those that are open and not readable).
std::vector<int> withReadiness(const std::vector<int>& fds, bool ready)
{
    std::vector<pollfd> polls;
    for (int fd : fds)
        polls.push_back(pollfd{fd, POLLIN, 0});
    std::vector<int> out;
    if (poll(polls.data(), polls.size(), 0) < 0)
        return out;
    for (const pollfd& p : polls) {
        if ((p.revents & POLLNVAL) == 0 && ((p.revents & POLLIN) != 0) == ready)
            out.push_back(p.fd);
    }
    return out;
}

// The descriptor that wakes the toolkit's loop on this thread: the one that
// waking the loop makes readable and a round of its events makes quiet
// again. The toolkit does not name it; this finds it among the process's
// descriptors. -1 where none stands out.
int probeWakeDescriptor(QAbstractEventDispatcher& dispatcher)
{
    QCoreApplication::processEvents();
    const std::vector<int> quiet = withReadiness(openDescriptors(), false);
    dispatcher.wakeUp();
    const std::vector<int> woken = withReadiness(quiet, true);
    QCoreApplication::processEvents();
    if (woken.size() != 1 || withReadiness(woken, false).size() != 1)
        return -1;
    return woken.front();
}

int findWakeDescriptor()
{
    const auto* gui = qobject_cast<const QGuiApplication*>(QCoreApplication::instance());
    if (!gui)
        return -1;
    const QByteArray platform = QGuiApplication::platformName().toUtf8();
    if (std::none_of(std::begin(PlatformsWokenByHandOver), std::end(PlatformsWokenByHandOver),
                     [&](std::string_view name) { return name == platform.constData(); }))
        return -1;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return -1;
    // Two probes that agree: a descriptor that became readable by chance
    // between the two polls of one probe does not pass twice.
    for (int attempt = 0; attempt < ProbeAttempts; ++attempt) {
        const int first = probeWakeDescriptor(*dispatcher);
        if (first >= 0 && probeWakeDescriptor(*dispatcher) == first)
            return first;
    }
    return -1;
}

timespec toTimespec(Micros span)
{
    return timespec{static_cast<time_t>(span / MicrosPerSecond),
                    static_cast<long>(span % MicrosPerSecond) * NanosPerMicro};
}

itimerspec relative(Micros wait)
{
    itimerspec spec{};
    spec.it_value = toTimespec(wait);
    return spec;
}

} // namespace

int EventWaiter::kernelTimer() { return timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC); }

EventWaiter::EventWaiter(TimerSource makeTimer)
{
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    timerFd_ = makeTimer();
    if (timerFd_ >= 0) {
        notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &EventWaiter::expire);
    }
}

EventWaiter::~EventWaiter()
{
    delete notifier_;
    if (timerFd_ >= 0)
        close(timerFd_);
}

void EventWaiter::expire()
{
    expired_ = true;
    // The descriptor stays readable until the timer is set again, which
    // clears it: the next wait sets it anyway, so a read here would be a
    // system call that changes nothing. Outside a wait nobody sets it soon,
    // and a readable descriptor would wake every round of events.
    if (!waiting_)
        quiet();
}

void EventWaiter::quiet()
{
    const itimerspec off{};
    timerfd_settime(timerFd_, 0, &off, nullptr);
    armed_ = false;
}

void EventWaiter::watchDescriptor(int fd)
{
    watchedDescriptors().push_back(fd);
    ++descriptorsChanged();
}

void EventWaiter::forgetDescriptor(int fd)
{
    std::vector<int>& fds = watchedDescriptors();
    fds.erase(std::remove(fds.begin(), fds.end(), fd), fds.end());
    ++descriptorsChanged();
}

void EventWaiter::keepOnTime(const QTimer* timer) { timersOnTime().push_back(timer); }

void EventWaiter::forgetTimer(const QTimer* timer)
{
    std::vector<const QTimer*>& timers = timersOnTime();
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

bool EventWaiter::toolkitTimersMatter() const
{
    const std::vector<const QTimer*>& timers = timersOnTime();
    return std::any_of(timers.begin(), timers.end(), [](const QTimer* timer) { return timer->isActive(); });
}

bool EventWaiter::waitsItself()
{
    if (!probed_) {
        probed_ = true;
        wakeFd_ = findWakeDescriptor();
    }
    return wakeFd_ >= 0 && !toolkitTimersMatter();
}

bool EventWaiter::waitItself(Micros maxWait)
{
    if (pollsMadeAt_ != descriptorsChanged()) {
        pollsMadeAt_ = descriptorsChanged();
        polls_.assign(1, pollfd{wakeFd_, POLLIN, 0});
        for (int fd : watchedDescriptors())
            polls_.push_back(pollfd{fd, POLLIN, 0});
    }
    const timespec timeout = toTimespec(maxWait);
    if (ppoll(polls_.data(), polls_.size(), &timeout, nullptr) == 0) {
        endedOnTimer_ = true;
        waitedSinceRound_ += maxWait;
        return true;
    }
    // Something came in (or a signal cut the wait short): the toolkit's
    // round takes it, reading the wake-up and delivering what was handed over.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    waitedSinceRound_ = 0;
    return true;
}

bool EventWaiter::waitOnToolkitTimer(Micros maxWait)
{
    // Rounded up, so the wait never ends before the deadline it serves.
    const Micros millis = (maxWait + MicrosPerMilli - 1) / MicrosPerMilli;
    fallback_.start(static_cast<int>(std::min<Micros>(millis, std::numeric_limits<int>::max())));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    endedOnTimer_ = !fallback_.isActive();
    fallback_.stop();
    waitedSinceRound_ = 0;
    return true;
}

bool EventWaiter::waitFor(Micros maxWait)
{
    endedOnTimer_ = false;
    if (maxWait == 0)
        return false;
    if (maxWait > 0 && timerFd_ >= 0 && !probed_) {
        waitsItself();
        // The probe's rounds of events stand for this wait: what they
        // delivered (a signal's word, posted to the run time) is dispatched
        // before any wait, not after one.
        return true;
    }
    // A wait that comes before the toolkit's next round goes without the
    // round where nothing comes in.
    if (maxWait > 0 && timerFd_ >= 0 && waitsItself())
        return waitedSinceRound_ + maxWait < FullRoundMicros ? waitItself(maxWait) : waitOnToolkitTimer(maxWait);
    if (maxWait > 0 && timerFd_ < 0)
        return waitOnToolkitTimer(maxWait);
    const bool bounded = maxWait > 0;
    if (bounded) {
        expired_ = false;
        const itimerspec spec = relative(maxWait);
        timerfd_settime(timerFd_, 0, &spec, nullptr);
        armed_ = true;
    } else if (armed_) {
        // A timer that went off in the last wait must not end this one.
        quiet();
    }
    waiting_ = true;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waiting_ = false;
    waitedSinceRound_ = 0;
    // A timer that did not go off stays set: the next wait sets it again,
    // which also clears an expiry that came in between, and one that goes
    // off outside a wait stops itself (expire). Stopping it here would be a
    // system call more at every wake-up that the timer did not end.
    endedOnTimer_ = bounded && expired_;
    return true;
}

} // namespace forms
