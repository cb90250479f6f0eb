#include "internal/LaunchEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or unsets one variable of the test's own environment for as long as
// it lives, and gives the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A variable set to the empty text is not one left unset: a scale factor or
// the verbose switch set empty still counts as given, as the C library
// would tell it.
TEST(LaunchEnvironmentTest, KeepsAnEmptyValueApartFromAMissingOne)
{
    struct Case {
        const char* value;
        std::optional<std::string> read;
    };
    const Case cases[] = {{nullptr, std::nullopt}, {"", std::string()}, {"2", std::string("2")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? '"' + std::string(c.value) + '"' : "(unset)");
        const ScopedVariable scale("QT_SCREEN_SCALE_FACTORS", c.value);
        const ScopedVariable display("DISPLAY", c.value);
        const forms::LaunchEnvironment launch = forms::LaunchEnvironment::fromProcess();
        EXPECT_EQ(launch.screenScale, c.read);
        EXPECT_EQ(launch.display, c.read);
        EXPECT_EQ(launch.windowSystem().display == nullptr, !c.read.has_value());
    }
}

TEST(LaunchEnvironmentTest, TheToolkitDrawsEverythingOnlyWhenTheSwitchIsOn)
{
    struct Case {
        const char* value;
        bool toolkitDrawsAll;
    };
    const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? '"' + std::string(c.value) + '"' : "(unset)");
        const ScopedVariable drawing("KAZAMI_TOOLKIT_DRAWING", c.value);
        EXPECT_EQ(forms::LaunchEnvironment::fromProcess().toolkitDrawsAll(), c.toolkitDrawsAll);
    }
}

} // namespace
