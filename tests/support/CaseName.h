#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kazami::testkit {

// A test name made from a case's own description: every run of characters
// that a test name cannot hold becomes one underscore ("one twip down ends"
// becomes "one_twip_down_ends").
inline std::string CaseName(const std::string& description)
{
    std::string name;
    bool gap = false;
    for (const char c : description) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && !name.empty())
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "unnamed" : name;
}

// Names each case of a table after its `name` field.
struct NameOfCase {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return CaseName(info.param.name);
    }
};

} // namespace kazami::testkit
