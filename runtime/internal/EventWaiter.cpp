#include "internal/EventWaiter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <glib.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <limits>
#include <string_view>
#include <vector>

namespace forms {
namespace {

// A check that a busy context left undecided is made again.
constexpr int CheckAttempts = 4;
// Qt's platforms whose loop needs nothing done before it blocks: the X11
// platform sends its requests in its round, and the headless one has none.
// Wayland's requests go out when the loop announces that it is about to
// block (QAbstractEventDispatcher::aboutToBlock), which this wait does not.
constexpr std::string_view PlatformsThatNeedNoAnnouncement[] = {"xcb", "offscreen"};
// The descriptors that GLib's context asks for are polled in place where a
// GPollFD is laid out as the kernel's pollfd, as it is on Linux (GLib's own
// g_poll hands its array to poll() as it is); the layout is checked here at
// build time, and where it differs they are copied into pollfd values.
constexpr bool PollInPlace = sizeof(GPollFD) == sizeof(pollfd) && offsetof(GPollFD, fd) == offsetof(pollfd, fd)
    && offsetof(GPollFD, events) == offsetof(pollfd, events) && offsetof(GPollFD, revents) == offsetof(pollfd, revents)
    && sizeof(GPollFD::events) == sizeof(pollfd::events) && sizeof(GPollFD::revents) == sizeof(pollfd::revents);
// Room for the descriptors of Qt's sources: its wake-up, the X reader's
// hand-over, a few notifiers. A context with more grows the list once.
constexpr std::size_t UsualSourceDescriptors = 8;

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

bool platformNeedsNoAnnouncement()
{
    if (!qobject_cast<const QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QByteArray platform = QGuiApplication::platformName().toUtf8();
    return std::any_of(std::begin(PlatformsThatNeedNoAnnouncement), std::end(PlatformsThatNeedNoAnnouncement),
                       [&](std::string_view name) { return name == platform.constData(); });
}

} // namespace

// The GLib context that Qt's loop runs on this thread, waited on from the
// outside as GLib documents it: prepare the sources, query what they poll
// and for how long, poll, and check. Nothing is dispatched here: a source
// that is ready is left to Qt's round, which prepares the context again.
class ToolkitSources {
public:
    enum class Outcome {
        // One of Qt's sources is ready: its round must run.
        Ready,
        // The waiter's own bound came first and nothing came in.
        Bound,
        // The wait ended otherwise with nothing for Qt (a signal cut it
        // short, a timeout of Qt's a moment too early): the caller waits again.
        Nothing,
        // Another thread holds the context: Qt's round must wait instead.
        Held,
    };

    explicit ToolkitSources(GMainContext* context)
        : context_(context)
        , fds_(UsualSourceDescriptors)
    {
    }

    // The sources of Qt's loop, where the loop runs on GLib's default
    // context (its main thread's, QEventDispatcherGlib); null elsewhere.
    static std::unique_ptr<ToolkitSources> find();

    // Waits for at most maxWait (negative: no bound of the waiter's).
    Outcome wait(Micros maxWait);

private:
    int query(gint priority, gint* timeoutMs);

    // ppoll on the first `count` descriptors of fds_, their revents set.
    int poll(int count, const timespec* timeout);

    GMainContext* context_;
    std::vector<GPollFD> fds_;
    // Used only where a GPollFD is not laid out as a pollfd.
    std::vector<pollfd> polls_;
};

std::unique_ptr<ToolkitSources> ToolkitSources::find()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !platformNeedsNoAnnouncement())
        return nullptr;
    auto sources = std::make_unique<ToolkitSources>(g_main_context_default());
    // Qt's loop runs on this context when waking Qt's loop makes it ready,
    // having been quiet just before; a context that is busy (a timer of
    // Qt's due at that moment) is asked again.
    for (int attempt = 0; attempt < CheckAttempts; ++attempt) {
        QCoreApplication::processEvents();
        if (sources->wait(0) != Outcome::Bound)
            continue;
        dispatcher->wakeUp();
        const bool seen = sources->wait(0) == Outcome::Ready;
        QCoreApplication::processEvents();
        return seen ? std::move(sources) : nullptr;
    }
    return nullptr;
}

int ToolkitSources::query(gint priority, gint* timeoutMs)
{
    int count = g_main_context_query(context_, priority, timeoutMs, fds_.data(), static_cast<gint>(fds_.size()));
    if (count > static_cast<int>(fds_.size())) {
        fds_.resize(static_cast<std::size_t>(count));
        count = g_main_context_query(context_, priority, timeoutMs, fds_.data(), count);
    }
    return count;
}

ToolkitSources::Outcome ToolkitSources::wait(Micros maxWait)
{
    if (!g_main_context_acquire(context_))
        return Outcome::Held;
    gint priority = 0;
    Outcome outcome = Outcome::Ready;
    if (!g_main_context_prepare(context_, &priority)) {
        gint timeoutMs = -1;
        const int count = query(priority, &timeoutMs);
        // Qt's next timer, as its own loop would wait for it, where it
        // comes before the waiter's bound.
        Micros bound = maxWait;
        const bool ownBound = timeoutMs < 0 || (maxWait >= 0 && maxWait <= timeoutMs * MicrosPerMilli);
        if (!ownBound)
            bound = timeoutMs * MicrosPerMilli;
        const timespec timeout = toTimespec(std::max<Micros>(bound, 0));
        const int ready = poll(count, bound < 0 ? nullptr : &timeout);
        if (ready == 0 && timeoutMs < 0) {
            // No descriptor ready and no timeout of the context's: GLib's own
            // loop would still be blocked in its poll, so no source can be
            // ready. This is how a step of the show ends, and the check
            // would cost as much again as the prepare.
            outcome = Outcome::Bound;
        } else {
            if (g_main_context_check(context_, priority, fds_.data(), count))
                outcome = Outcome::Ready;
            else
                outcome = ready == 0 && ownBound ? Outcome::Bound : Outcome::Nothing;
        }
    }
    g_main_context_release(context_);
    return outcome;
}

int ToolkitSources::poll(int count, const timespec* timeout)
{
    if constexpr (PollInPlace) {
        for (int i = 0; i < count; ++i)
            fds_[i].revents = 0;
        return ppoll(reinterpret_cast<pollfd*>(fds_.data()), static_cast<nfds_t>(count), timeout, nullptr);
    } else {
        polls_.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            polls_[i] = pollfd{fds_[i].fd, static_cast<short>(fds_[i].events), 0};
        const int ready = ppoll(polls_.data(), polls_.size(), timeout, nullptr);
        for (int i = 0; i < count; ++i)
            fds_[i].revents = ready > 0 ? static_cast<gushort>(polls_[i].revents) : 0;
        return ready;
    }
}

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

bool EventWaiter::waitsItself()
{
    if (!checked_) {
        checked_ = true;
        sources_ = ToolkitSources::find();
    }
    return sources_ != nullptr;
}

bool EventWaiter::waitFor(Micros maxWait)
{
    endedOnTimer_ = false;
    if (maxWait == 0)
        return false;
    if (maxWait > 0 && !checked_) {
        waitsItself();
        // The check's rounds of events stand for this wait: what they
        // delivered (a signal's word, posted to the run time) is dispatched
        // before any wait, not after one.
        return true;
    }
    if (sources_) {
        switch (sources_->wait(maxWait)) {
        case ToolkitSources::Outcome::Ready: QCoreApplication::processEvents(QEventLoop::AllEvents); return true;
        case ToolkitSources::Outcome::Bound: endedOnTimer_ = true; return true;
        case ToolkitSources::Outcome::Nothing: return true;
        case ToolkitSources::Outcome::Held: break;
        }
    }
    return waitInToolkit(maxWait);
}

bool EventWaiter::waitOnToolkitTimer(Micros maxWait)
{
    // Rounded up, so the wait never ends before the deadline it serves.
    const Micros millis = (maxWait + MicrosPerMilli - 1) / MicrosPerMilli;
    fallback_.start(static_cast<int>(std::min<Micros>(millis, std::numeric_limits<int>::max())));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    endedOnTimer_ = !fallback_.isActive();
    fallback_.stop();
    return true;
}

bool EventWaiter::waitInToolkit(Micros maxWait)
{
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
    // A timer that did not go off stays set: the next wait sets it again,
    // which also clears an expiry that came in between, and one that goes
    // off outside a wait stops itself (expire). Stopping it here would be a
    // system call more at every wake-up that the timer did not end.
    endedOnTimer_ = bounded && expired_;
    return true;
}

} // namespace forms
