/*
 * Reduces the argument list and the environment's window id to one HostSelection. The arguments
 * are scanned left to right and the first window id option decides at once, whether its id is good
 * or bad. Without one, a non-empty environment value decides, then a root option, and otherwise
 * the program keeps its own window. Ids from either source go through the same parser, and a bad
 * one gives Invalid with its reason instead of falling back.
 */
#include "internal/HostSelection.h"

#include <cctype>
#include <limits>

namespace forms {
namespace {

constexpr int Decimal = 10;
constexpr int Hexadecimal = 16;
// X resource ids use the low 29 bits; a larger number names no window.
constexpr std::uint64_t LargestResourceId = 0x1FFFFFFF;

const char* const WindowIdOptions[] = {"-window-id", "--window-id"};
const char* const RootOptions[] = {"-root", "--root"};

std::string trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    // The cast matters: isspace is undefined for a negative char, which a non-ASCII byte can be.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + Decimal;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + Decimal;
    // Larger than either base, so the caller's one test against the base rejects non-digits as
    // well as "a" in a decimal number.
    return std::numeric_limits<int>::max();
}

template <size_t N>
bool isOneOf(const std::string& arg, const char* const (&names)[N])
{
    for (const char* name : names) {
        if (arg == name)
            return true;
    }
    return false;
}

HostSelection invalid(std::string error)
{
    HostSelection selection;
    selection.kind = HostSelection::Kind::Invalid;
    selection.error = std::move(error);
    return selection;
}

HostSelection window(const std::string& text, const std::string& source)
{
    const std::optional<std::uint32_t> id = HostSelection::parseWindowId(text);
    if (!id)
        return invalid("\"" + text + "\" in " + source + " is not a window id");
    HostSelection selection;
    selection.kind = HostSelection::Kind::Window;
    selection.windowId = *id;
    return selection;
}

} // namespace

std::optional<std::uint32_t> HostSelection::parseWindowId(const std::string& text)
{
    const std::string digits = trimmed(text);
    int base = Decimal;
    size_t start = 0;
    // A bare "0x" is too short for this, stays decimal and fails at the "x".
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = Hexadecimal;
        start = 2;
    }
    if (start >= digits.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (size_t i = start; i < digits.size(); ++i) {
        const int digit = digitValue(digits[i]);
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so value cannot overflow however long the text is: at most
        // 0x1FFFFFFF * 16 + 15 is reached.
        if (value > LargestResourceId)
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

HostSelection HostSelection::choose(const std::vector<std::string>& args, const char* environmentWindow,
                                    const std::string& configureSwitch)
{
    // The program's own dialog is never drawn into a host's window.
    if (args.size() == 1 && args[0] == configureSwitch)
        return {};

    bool root = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (isOneOf(arg, WindowIdOptions)) {
            if (i + 1 >= args.size())
                return invalid(arg + " needs a window id");
            // The next word is taken as the id whatever it is: "-window-id -root" is Invalid, not
            // the root window.
            return window(args[i + 1], arg);
        }
        for (const char* option : WindowIdOptions) {
            const std::string prefix = std::string(option) + "=";
            if (arg.compare(0, prefix.size(), prefix) == 0)
                return window(arg.substr(prefix.size()), option);
        }
        // Only noted, since a later window id option or the environment still wins.
        if (isOneOf(arg, RootOptions))
            root = true;
    }
    if (environmentWindow && *environmentWindow)
        return window(environmentWindow, WindowVariable);
    if (root) {
        HostSelection selection;
        selection.kind = Kind::RootWindow;
        return selection;
    }
    return {};
}

} // namespace forms
