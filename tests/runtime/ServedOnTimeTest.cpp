#include "CaseName.h"
#include "TestForm.h"

#include "runtime/Application.h"
#include "runtime/Form.h"
#include "runtime/Timer.h"
#include "runtime/internal/SteadyClock.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

using kazami::test::TestForm;

// The show's tick: what the program's loop waits for between two calls that
// do anything. Whatever Qt has to serve in a shorter time must be served
// before the next tick; the loop that missed it would serve it only at a
// round of its own, many ticks later.
constexpr int TickMs = 30;
// Far beyond any round a loop makes of its own: a case still not served by
// then has not been served at all.
constexpr int GiveUpTicks = 100;
constexpr int ShortTimerMs = 1;
// An animation as short as Qt's animation timer allows: it ends at that
// timer's first frame.
constexpr int AnimationMs = 1;

// What Qt serves in its own loop, started by the program between two ticks.
// Each keeps what it needs alive until the case ends.
struct QtWork {
    int pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QVariantAnimation> animation;

    ~QtWork()
    {
        notifier.reset();
        for (int fd : pipe) {
            if (fd >= 0)
                close(fd);
        }
    }
};

struct ServedCase {
    const char* name;
    // Before the loop runs (may be null): what Qt must know of already.
    void (*prepare)(QtWork& work, std::function<void()> served);
    void (*start)(QtWork& work, std::function<void()> served);
};

const ServedCase ServedCases[] = {
    {"a QTimer of 1 ms", nullptr,
     [](QtWork&, std::function<void()> served) { QTimer::singleShot(ShortTimerMs, Qt::PreciseTimer, served); }},
    // Made before the loop runs, so that no wake-up of Qt's from its making
    // is still pending when the byte comes.
    {"a notifier on this thread that the run time does not know of",
     [](QtWork& work, std::function<void()> served) {
         ASSERT_EQ(pipe2(work.pipe, O_CLOEXEC | O_NONBLOCK), 0);
         work.notifier = std::make_unique<QSocketNotifier>(work.pipe[0], QSocketNotifier::Read);
         QObject::connect(work.notifier.get(), &QSocketNotifier::activated, [&work, served] {
             char byte = 0;
             if (read(work.pipe[0], &byte, 1) == 1)
                 served();
         });
     },
     [](QtWork& work, std::function<void()>) {
         const char byte = 1;
         ASSERT_EQ(write(work.pipe[1], &byte, 1), 1);
     }},
    {"a timer started from within one of Qt's callbacks", nullptr,
     [](QtWork&, std::function<void()> served) {
         QMetaObject::invokeMethod(
             QCoreApplication::instance(), [served] { QTimer::singleShot(ShortTimerMs, Qt::PreciseTimer, served); },
             Qt::QueuedConnection);
     }},
    {"the animation timer that Qt runs for itself", nullptr,
     [](QtWork& work, std::function<void()> served) {
         work.animation = std::make_unique<QVariantAnimation>();
         work.animation->setStartValue(0);
         work.animation->setEndValue(1);
         work.animation->setDuration(AnimationMs);
         QObject::connect(work.animation.get(), &QVariantAnimation::finished, served);
         work.animation->start();
     }},
};

void PrintTo(const ServedCase& served, std::ostream* out) { *out << served.name; }

// The two loops the program waits in: its own calls of DoEvents while a
// scene waits for its tick, and a modal form's loop while a dialog is up.
enum class Loop { Show, ModalDialog };

std::string loopName(Loop loop) { return loop == Loop::Show ? "in_the_show" : "in_a_modal_dialog"; }
void PrintTo(Loop loop, std::ostream* out) { *out << loopName(loop); }

class ModalForm : public forms::FormOf<ModalForm> {
public:
    ModalForm()
        : FormOf<ModalForm>("ModalForm")
    {
    }
};

using ServedParam = std::tuple<ServedCase, Loop>;

class ServedOnTimeTest : public ::testing::TestWithParam<ServedParam> {
protected:
    void SetUp() override { TestForm::instance().Show(); }

    forms::SteadyClock clock;
    forms::Application app{clock};
};

// Started right after one tick, what Qt has to serve within a millisecond is
// served before the next tick, by whichever loop the program waits in, and
// whichever of its loops Qt runs (GLib's or its plain one, by QT_NO_GLIB:
// the suite runs under both).
TEST_P(ServedOnTimeTest, BeforeTheNextTick)
{
    const auto& [serving, loop] = GetParam();
    QtWork work;
    int ticks = 0;
    int servedAtTick = -1;
    const auto markServed = [&] {
        if (servedAtTick < 0)
            servedAtTick = ticks;
    };
    const auto finished = [&] { return servedAtTick >= 0 || ticks >= GiveUpTicks; };
    if (serving.prepare)
        serving.prepare(work, markServed);
    forms::Control& container = loop == Loop::Show ? static_cast<forms::Control&>(TestForm::instance().box)
                                                   : static_cast<forms::Control&>(ModalForm::instance());
    forms::Timer ticker(container, "ticker", TickMs, true);
    ticker.onTimer = [&] {
        ++ticks;
        if (ticks == 1)
            serving.start(work, markServed);
        if (loop == Loop::ModalDialog && finished())
            ModalForm::instance().Hide();
    };
    if (loop == Loop::Show) {
        while (!finished())
            forms::DoEvents();
    } else {
        ModalForm::instance().Show(forms::Modal);
        ModalForm::unloadInstance();
    }
    ASSERT_GE(servedAtTick, 0) << "not served within " << GiveUpTicks << " ticks";
    EXPECT_EQ(servedAtTick, 1) << "served only " << servedAtTick - 1 << " ticks late";
}

INSTANTIATE_TEST_SUITE_P(Cases, ServedOnTimeTest,
                         ::testing::Combine(::testing::ValuesIn(ServedCases),
                                            ::testing::Values(Loop::Show, Loop::ModalDialog)),
                         [](const ::testing::TestParamInfo<ServedParam>& info) {
                             return kazami::testkit::CaseName(std::get<0>(info.param).name) + "_"
                                 + loopName(std::get<1>(info.param));
                         });

} // namespace
