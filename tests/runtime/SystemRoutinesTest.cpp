/*
 * Tests the system routines a program calls by handle or flag: the pointer's display count, a
 * window's topmost state, and how many copies of a module are in use. The pointer and window tests
 * compare the routine's return value with the application's or form's own state and with what Qt
 * reports. The module tests register this process in a temporary directory and run RegisteredChild
 * processes beside it, so the counts come from real processes. Each of them unregisters at its
 * end, because later tests run in the same process.
 */
#include "RegisteredChild.h"
#include "TestForm.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/SystemRoutines.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using kazami::test::RegisteredChild;
using kazami::test::TestForm;
using kazami::testkit::TemporaryDirectory;

constexpr std::int16_t True = -1;
constexpr std::int16_t False = 0;

class SystemRoutinesTest : public ::testing::Test {
protected:
    static bool pointerHidden()
    {
        // Qt returns null when no override cursor is set, and that counts as a visible pointer.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::BlankCursor;
    }

    kazami::testkit::VirtualClock clock;
    forms::Application app{clock};
};

TEST_F(SystemRoutinesTest, ThePointerIsHiddenWhileTheCountIsBelowZero)
{
    // The count and the hidden state are those expected right after the call, so the steps of one
    // case build on each other.
    struct Step {
        std::int16_t show;
        int count;
        bool hidden;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The pointer is hidden exactly while the count is negative. After two hides the count is -2,
    // so the first show only brings it to -1 and the pointer stays hidden; the second reaches 0
    // and shows it.
    const Case cases[] = {
        {"hide and show", {{False, -1, true}, {True, 0, false}}},
        {"hidden twice needs two shows", {{False, -1, true}, {False, -2, true}, {True, -1, true}, {True, 0, false}}},
        {"shown above zero first", {{True, 1, false}, {False, 0, false}, {False, -1, true}, {True, 0, false}}},
        {"any non-zero flag shows", {{False, -1, true}, {1, 0, false}, {False, -1, true}, {-7, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& step : c.steps) {
            EXPECT_EQ(forms::ShowCursor(step.show), step.count);
            EXPECT_EQ(app.pointerDisplayCount(), step.count);
            EXPECT_EQ(pointerHidden(), step.hidden);
        }
        // One application serves all the cases, so each sequence has to end at 0 or the next would
        // start from the wrong count.
        ASSERT_EQ(app.pointerDisplayCount(), 0);
    }
}

TEST_F(SystemRoutinesTest, TopmostBandOfAFormBeforeAndAfterItIsShown)
{
    TestForm& form = TestForm::instance();
    const std::int16_t keep = forms::SWP_NOMOVE | forms::SWP_NOSIZE;
    struct Step {
        std::int16_t insertAfter;
        bool topmost;
    };
    // The steps end with the form out of the topmost band, so the second pass starts from the same
    // state as the first.
    const Step steps[] = {{forms::HWND_TOPMOST, true},
                          {forms::HWND_NOTOPMOST, false},
                          {forms::HWND_TOPMOST, true},
                          {forms::HWND_NOTOPMOST, false}};
    // The unshown pass has to come first, as nothing hides the form again once the second pass has
    // shown it.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "not yet shown");
        if (shown)
            form.Show();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.insertAfter);
            const QRect before = form.nativeWidget()->geometry();
            // The rectangle 5, 6, 7, 8 is a decoy: both flags in keep tell the call to ignore it,
            // and the geometry check below would notice if it were applied.
            EXPECT_NE(forms::SetWindowPos(form.hWnd(), step.insertAfter, 5, 6, 7, 8, keep), 0);
            EXPECT_EQ(form.isTopmost(), step.topmost);
            // What the window system is told, not only what the form remembers.
            QWindow* window = form.nativeWidget()->windowHandle();
            // An unshown widget may have no QWindow yet, so its own flags are read until the form
            // has been shown.
            const Qt::WindowFlags flags = window && shown ? window->flags() : form.nativeWidget()->windowFlags();
            EXPECT_EQ(flags.testFlag(Qt::WindowStaysOnTopHint), step.topmost);
            EXPECT_EQ(form.nativeWidget()->geometry(), before) << "NOMOVE | NOSIZE keep the rectangle";
        }
    }
}

TEST_F(SystemRoutinesTest, SetWindowPosOnAnUnknownWindowDoesNothing)
{
    TestForm& form = TestForm::instance();
    const std::int16_t unknown = static_cast<std::int16_t>(form.hWnd() + 100);
    EXPECT_EQ(forms::SetWindowPos(unknown, forms::HWND_TOPMOST, 0, 0, 0, 0, forms::SWP_NOMOVE | forms::SWP_NOSIZE), 0);
    EXPECT_FALSE(form.isTopmost());
}

TEST_F(SystemRoutinesTest, ModuleHandleAndUsageCountTheRegisteredModule)
{
    kazami::testkit::TemporaryDirectory temp;
    // The test does not create this subdirectory; registration is expected to succeed all the
    // same.
    const std::string directory = temp.path() + "/copies";
    EXPECT_EQ(forms::GetModuleHandle("kazami.scr"), 0) << "nothing registered yet";
    EXPECT_EQ(forms::GetModuleUsage(0), 0);
    ASSERT_TRUE(forms::RegisterModule("kazami.scr", directory));
    const std::int16_t handle = forms::GetModuleHandle("kazami.scr");
    EXPECT_NE(handle, 0);
    // The module name is matched without regard to case.
    EXPECT_EQ(forms::GetModuleHandle("KAZAMI.SCR"), handle);
    EXPECT_EQ(forms::GetModuleHandle("other.scr"), 0);
    EXPECT_EQ(forms::GetModuleUsage(handle), 1);
    EXPECT_EQ(forms::GetModuleUsage(0), 0);
    {
        // The child is killed and reaped at the closing brace. It gets no chance to unregister, so
        // the drop back to 1 shows that a dead copy is no longer counted.
        RegisteredChild dialog(directory, RegisteredChild::Role::Dialog);
        ASSERT_TRUE(dialog.registered());
        EXPECT_EQ(forms::GetModuleUsage(handle), 2);
    }
    EXPECT_EQ(forms::GetModuleUsage(handle), 1);
    forms::UnregisterModule();
    EXPECT_EQ(forms::GetModuleHandle("kazami.scr"), 0);
}

// Which copies a copy counts, by what each one is. This process plays the
// copy that asks; the children run beside it.
TEST_F(SystemRoutinesTest, ModuleUsageCountsTheCopiesThatCountAgainstTheAskingOne)
{
    using Role = RegisteredChild::Role;
    // A copy running beside the asking one. With sameDisplay false it registers under a made-up
    // key instead of this process's own.
    struct Beside {
        Role role;
        bool sameDisplay;
    };
    struct Case {
        const char* name;
        forms::ModuleCopy asking;
        std::vector<Beside> beside;
        // The expected usage includes the asking copy itself, so 1 means that none of the children
        // counted against it.
        int usage;
    };
    const Case cases[] = {
        {"a full-screen copy beside a running show", forms::ModuleCopy::FullScreen, {{Role::FullScreen, true}}, 2},
        {"a full-screen copy beside an open dialog", forms::ModuleCopy::FullScreen, {{Role::Dialog, true}}, 2},
        {"a full-screen copy beside another display's copies",
         forms::ModuleCopy::FullScreen,
         {{Role::FullScreen, false}, {Role::Dialog, false}},
         1},
        {"a hosted copy beside a running show and a dialog",
         forms::ModuleCopy::Hosted,
         {{Role::FullScreen, true}, {Role::Dialog, true}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kazami::testkit::TemporaryDirectory temp;
        const std::string directory = temp.path() + "/copies";
        // Declared after temp, so the children are killed before their directory is removed. The
        // pointers are needed because a RegisteredChild can be neither copied nor moved.
        std::vector<std::unique_ptr<RegisteredChild>> running;
        for (const Beside& b : c.beside) {
            running.push_back(std::make_unique<RegisteredChild>(
                directory, b.role, b.sameDisplay ? RegisteredChild::processDisplayKey() : "x11_elsewhere:7"));
            ASSERT_TRUE(running.back()->registered());
        }
        // The children have all reported back by now, so the usage does not depend on how fast
        // they start.
        ASSERT_TRUE(forms::RegisterModule("kazami.scr", directory, nullptr, c.asking));
        EXPECT_EQ(forms::GetModuleUsage(forms::GetModuleHandle("kazami.scr")), c.usage);
        forms::UnregisterModule();
    }
}

// A copy that cannot register (here its directory's name is taken by a
// file) says why, and still counts itself and the copies it can see.
TEST_F(SystemRoutinesTest, ACopyThatCannotRegisterSaysWhyAndCountsItself)
{
    kazami::testkit::TemporaryDirectory temp;
    const std::string directory = temp.path() + "/copies";
    {
        std::FILE* blocker = std::fopen(directory.c_str(), "w");
        ASSERT_NE(blocker, nullptr);
        std::fclose(blocker);
    }
    std::string problem;
    EXPECT_FALSE(forms::RegisterModule("kazami.scr", directory, &problem));
    // The message has to name the path that failed and stay on one line.
    EXPECT_NE(problem.find(directory), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    const std::int16_t handle = forms::GetModuleHandle("kazami.scr");
    // A failed registration still leaves a usable handle, through which the usage can be asked.
    ASSERT_NE(handle, 0);
    EXPECT_EQ(forms::GetModuleUsage(handle), 1);
    forms::UnregisterModule();

    // Here the directory is fine but the show's lock cannot be made: the
    // dialog running beside it is still seen.
    const std::string shared = temp.path() + "/shared";
    RegisteredChild running(shared, RegisteredChild::Role::Dialog);
    ASSERT_TRUE(running.registered());
    const std::string lock = shared + "/" + forms::ModuleRegistry::showName(RegisteredChild::processDisplayKey());
    // mkdir fails if the name exists, so this also shows that the running dialog has not taken the
    // show's lock. The directory then stands where the lock file would go.
    ASSERT_EQ(mkdir(lock.c_str(), 0700), 0);
    EXPECT_FALSE(forms::RegisterModule("kazami.scr", shared, &problem));
    EXPECT_NE(problem.find(lock), std::string::npos) << problem;
    // Two copies: this process, although its registration failed, and the dialog.
    EXPECT_EQ(forms::GetModuleUsage(forms::GetModuleHandle("kazami.scr")), 2);
    forms::UnregisterModule();
}

} // namespace
