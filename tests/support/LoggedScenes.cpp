/*
 * Turns a text log of control changes back into scenes. Each line is parsed into a change and fed
 * to a local SceneSplitter, whose boundaries give the times at which a scene opened and closed.
 */
#include "LoggedScenes.h"

#include <optional>
#include <sstream>

namespace kazami::testkit {
namespace {

using forms::Property;

// A log line that names a property outside this table is passed over and does not count as a
// change.
constexpr Property Properties[] = {
    Property::Picture, Property::Left,    Property::Top,       Property::Width,     Property::Height,
    Property::Visible, Property::Caption, Property::ForeColor, Property::BackColor,
};

std::optional<Property> propertyNamed(const std::string& name)
{
    for (const Property property : Properties) {
        if (name == forms::PropertyName(property))
            return property;
    }
    return std::nullopt;
}

std::optional<forms::ControlChange> parse(const std::string& line)
{
    std::istringstream fields(line);
    forms::ControlChange change;
    std::string property;
    // A missing field or a number that cannot be read fails the whole chain, and the line is
    // rejected.
    if (!(fields >> change.time >> change.control >> property >> change.number))
        return std::nullopt;
    const std::optional<Property> known = propertyNamed(property);
    if (!known)
        return std::nullopt;
    change.property = *known;
    // One blank separates the number from the text, which may hold blanks of its own.
    fields.get();
    // If the line ends after the number, nothing is read here and the text stays empty.
    std::getline(fields, change.text);
    return change;
}

} // namespace

LoggedScenes::LoggedScenes(std::istream& log)
{
    SceneSplitter splitter;
    forms::Micros opened = 0;
    std::string line;
    while (std::getline(log, line)) {
        const std::optional<forms::ControlChange> change = parse(line);
        if (!change)
            continue;
        ++changes_;
        const SceneSplitter::Boundary boundary = splitter.take(*change);
        if (boundary.opened)
            opened = change->time;
        // The pointer leads into the static Cycle table, so it stays valid after the splitter is
        // gone. A scene still open when the log ends is not stored.
        if (boundary.closed)
            scenes_.push_back(Scene{&splitter.current(), opened, change->time, splitter.picture()});
    }
}

} // namespace kazami::testkit
