#include "startup/XScreenSaverSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace kazami {
namespace {

using Span = XScreenSaverSettings::Span;
using Entry = XScreenSaverSettings::Entry;

const char* const ProgramsKey = "programs";
const char* const SelectedKey = "selected";
// The names the show has among the hacks: the one the config file uses, and the program's own.
const char* const ShowNames[] = {"kazami", "kazami.scr"};
// How an entry the program adds is set out on its own line, as
// xscreensaver's settings write theirs.
const char* const EntryIndent = "\t\t\t\t";
const char* const Continuation = "\\\n";
const char* const Separator = " \\n";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (isBlank(text[begin]) || text[begin] == '\n'))
        ++begin;
    while (end > begin && (isBlank(text[end - 1]) || text[end - 1] == '\n'))
        --end;
    return text.substr(begin, end - begin);
}

// One character of a value as xscreensaver reads it, with where it is written.
struct Character {
    char c;
    Span written;
    bool separator;
};

std::vector<Character> characters(const std::string& text, Span value)
{
    std::vector<Character> result;
    std::size_t i = value.begin;
    while (i < value.end) {
        // A backslash that ends a file cut off after it goes on to nothing:
        // xscreensaver reads no character there.
        if (text[i] == '\\' && i + 1 == value.end)
            break;
        if (text[i] == '\\') {
            const char next = text[i + 1];
            if (next != '\n') {
                const char c = next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
                result.push_back({c, {i, i + 2}, next == 'n'});
            }
            i += 2;
            continue;
        }
        result.push_back({text[i], {i, i + 1}, false});
        ++i;
    }
    return result;
}

// Every logical line of the text: from a physical line's start to the
// newline that is not escaped by a backslash before it (or the text's end).
std::vector<Span> logicalLines(const std::string& text)
{
    std::vector<Span> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        for (;;) {
            end = text.find('\n', end);
            if (end == std::string::npos) {
                end = text.size();
                break;
            }
            if (end > start && text[end - 1] == '\\') {
                ++end;
                continue;
            }
            break;
        }
        lines.push_back({start, end});
        start = end + 1;
    }
    return lines;
}

bool keyMatches(const std::string& key, const std::string& name, XScreenSaverSettings::Source source)
{
    if (equalIgnoringCase(key, name))
        return source == XScreenSaverSettings::Source::UserFile;
    // The app-defaults file names its resources for the class or for any
    // program: "*programs", "XScreenSaver.programs".
    if (source == XScreenSaverSettings::Source::AppDefaults && key.size() > name.size()) {
        const char before = key[key.size() - name.size() - 1];
        return (before == '*' || before == '.') && key.compare(key.size() - name.size(), name.size(), name) == 0;
    }
    return false;
}

// The value of the last resource of that name.
std::optional<Span> resourceValue(const std::string& text, const std::string& name, XScreenSaverSettings::Source source)
{
    std::optional<Span> found;
    for (const Span& line : logicalLines(text)) {
        std::size_t keyStart = line.begin;
        while (keyStart < line.end && isBlank(text[keyStart]))
            ++keyStart;
        if (keyStart == line.end || text[keyStart] == '#' || text[keyStart] == '!')
            continue;
        const std::size_t colon = text.find(':', keyStart);
        if (colon == std::string::npos || colon >= line.end)
            continue;
        if (keyMatches(trimmed(text.substr(keyStart, colon - keyStart)), name, source))
            found = Span{colon + 1, line.end};
    }
    return found;
}

// The first word of a shell command as the shell reads it: quotes and
// backslashes taken off. A quote left open, which the shell refuses, is
// taken to end at the next blank, so that an entry written with its quotes
// awry is still known by its program.
std::string firstWord(const std::string& command)
{
    std::string word;
    char quote = 0;
    std::size_t opened = 0;
    std::size_t wordBeforeQuote = 0;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quote == '\'') {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (quote == '"') {
            if (c == '\\' && i + 1 < command.size() && std::strchr("\\\"$`", command[i + 1]))
                word += command[++i];
            else if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '\\') {
            if (i + 1 < command.size())
                word += command[++i];
        } else if (c == '\'' || c == '"') {
            quote = c;
            opened = i;
            wordBeforeQuote = word.size();
        } else if (isBlank(c)) {
            break;
        } else {
            word += c;
        }
    }
    if (quote) {
        word.resize(wordBeforeQuote);
        for (std::size_t i = opened + 1; i < command.size() && !isBlank(command[i]); ++i)
            word += command[i];
    }
    return word;
}

// A word that the shell takes as it is.
bool plainWord(const std::string& word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
    });
}

std::string shellQuoted(const std::string& word)
{
    if (plainWord(word))
        return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A value as it is written into a resource file, so that xscreensaver's
// reader, which takes a backslash as the mark of the character after it,
// reads back `value` itself.
std::string asWritten(const std::string& value)
{
    std::string written;
    for (const char c : value)
        written += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return written;
}

// A value written into a resource file as xscreensaver's reader reads it.
std::string asRead(const std::string& written)
{
    std::string value;
    for (const Character& c : characters(written, {0, written.size()}))
        value += c.c;
    return value;
}

// Whether the value of a resource ends in a backslash that escapes nothing:
// a file cut off after the mark that its line goes on.
bool endsInOpenContinuation(const std::string& text, Span value)
{
    std::size_t backslashes = 0;
    while (backslashes < value.end - value.begin && text[value.end - 1 - backslashes] == '\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

bool sameCommand(const std::string& a, const std::string& b)
{
    // xscreensaver runs a command through the shell, so runs of blanks are one.
    auto squeezed = [](const std::string& text) {
        std::string result;
        for (const char c : trimmed(text)) {
            if (isBlank(c) && !result.empty() && result.back() == ' ')
                continue;
            result += isBlank(c) ? ' ' : c;
        }
        return result;
    };
    return squeezed(a) == squeezed(b);
}

// The stretch to delete so that `entry` leaves the list and, where it had a
// line of its own, its line goes with it.
Span stretchOf(const std::string& text, Span value, const std::vector<Character>& chars,
               const std::vector<Entry>& entries, std::size_t index)
{
    const Entry& entry = entries[index];
    Span cut{entry.written.begin, entry.separator ? entry.separator->end : entry.written.end};
    if (!entry.separator && index > 0) {
        // The last entry, which has no "\n" of its own, takes the one before
        // it, from where the entry before that ends.
        auto c = std::find_if(chars.rbegin(), chars.rend(), [&](const Character& character) {
            return character.separator && character.written.end <= entry.written.begin;
        });
        if (c != chars.rend()) {
            c = std::find_if(std::next(c), chars.rend(),
                             [](const Character& character) { return character.separator || !isBlank(character.c); });
            cut.begin = c == chars.rend() ? value.begin : c->written.end;
            return cut;
        }
    }
    const std::size_t previousNewline = text.rfind('\n', cut.begin == 0 ? 0 : cut.begin - 1);
    const std::size_t lineStart = previousNewline == std::string::npos || previousNewline < value.begin
        ? value.begin
        : std::max(previousNewline + 1, value.begin);
    const bool alone = std::all_of(text.begin() + lineStart, text.begin() + cut.begin, isBlank);
    std::size_t after = cut.end;
    while (after < value.end && isBlank(text[after]))
        ++after;
    if (!alone)
        return cut;
    if (after < value.end && text.compare(after, 2, Continuation) == 0)
        return {lineStart, after + 2};
    if (after == value.end) {
        // The entry ends the list: the continuation that led to its line goes too.
        if (lineStart >= value.begin + 2 && text.compare(lineStart - 2, 2, Continuation) == 0)
            return {lineStart - 2, value.end};
        return {lineStart, value.end};
    }
    return cut;
}

// The text with the selected program's number lowered by one where it came after `removed`.
void keepSelection(std::string& text, int removed)
{
    const std::optional<Span> value = resourceValue(text, SelectedKey, XScreenSaverSettings::Source::UserFile);
    if (!value)
        return;
    std::size_t begin = value->begin;
    while (begin < value->end && isBlank(text[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < value->end && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    int selected = 0;
    if (end == begin || std::from_chars(text.data() + begin, text.data() + end, selected).ec != std::errc())
        return;
    if (selected > removed)
        text.replace(begin, end - begin, std::to_string(selected - 1));
}

} // namespace

std::optional<Span> XScreenSaverSettings::programs(const std::string& text, Source source)
{
    return resourceValue(text, ProgramsKey, source);
}

std::vector<Entry> XScreenSaverSettings::entries(const std::string& text, Span value)
{
    std::vector<Entry> result;
    const std::vector<Character> chars = characters(text, value);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        if (i < chars.size() && !chars[i].separator)
            continue;
        std::size_t first = start;
        std::size_t last = i;
        while (first < last && isBlank(chars[first].c))
            ++first;
        while (last > first && isBlank(chars[last - 1].c))
            --last;
        if (first < last) {
            Entry entry;
            for (std::size_t k = first; k < last; ++k)
                entry.text += chars[k].c;
            entry.written = {chars[first].written.begin, chars[last - 1].written.end};
            if (i < chars.size())
                entry.separator = chars[i].written;
            result.push_back(entry);
        }
        start = i + 1;
    }
    return result;
}

std::string XScreenSaverSettings::command(const std::string& entryText)
{
    // As xscreensaver reads an entry: "-" for a disabled program, then a
    // visual ending in a colon, then a label in double quotes.
    std::size_t at = 0;
    auto skipBlanks = [&] {
        while (at < entryText.size() && isBlank(entryText[at]))
            ++at;
    };
    skipBlanks();
    if (at < entryText.size() && entryText[at] == '-') {
        ++at;
        skipBlanks();
    }
    std::size_t word = at;
    while (word < entryText.size() && entryText[word] != ':' && entryText[word] != '"' && !isBlank(entryText[word]))
        ++word;
    if (word < entryText.size() && entryText[word] == ':') {
        at = word + 1;
        skipBlanks();
    }
    if (at < entryText.size() && entryText[at] == '"') {
        const std::size_t close = entryText.find('"', at + 1);
        at = close == std::string::npos ? entryText.size() : close + 1;
        skipBlanks();
    }
    return trimmed(entryText.substr(at));
}

bool XScreenSaverSettings::namesTheShow(const std::string& entryText)
{
    const std::string program = firstWord(command(entryText));
    const std::string name = program.substr(program.rfind('/') == std::string::npos ? 0 : program.rfind('/') + 1);
    return std::any_of(std::begin(ShowNames), std::end(ShowNames), [&](const char* show) { return name == show; });
}

std::optional<std::string> XScreenSaverSettings::entryFor(const std::string& label, const std::string& programPath,
                                                          const std::string& argument)
{
    // A resource file has no way to write a newline or other control
    // character into a command, and a backslash or a double quote would be
    // read as the file's own marks.
    const auto unwritable = [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\' || c == '"';
    };
    if (programPath.empty() || std::any_of(programPath.begin(), programPath.end(), unwritable)
        || std::any_of(label.begin(), label.end(), unwritable))
        return std::nullopt;
    // The shell's quoting of a single quote holds a backslash, which the
    // file must double for xscreensaver to read it as it is.
    return asWritten("\"" + label + "\"  " + shellQuoted(programPath) + " " + argument);
}

XScreenSaverSettings::Change XScreenSaverSettings::withShow(const std::optional<std::string>& userText,
                                                            const std::string& systemText, const std::string& entry)
{
    Change change;
    std::string text = userText.value_or("");
    std::optional<Span> value = userText ? programs(text, Source::UserFile) : std::nullopt;
    if (!value) {
        // xscreensaver lists the system's programs for a user without a
        // list; a list of the user's own takes their place, so it starts
        // with all of them.
        const std::optional<Span> system = programs(systemText, Source::AppDefaults);
        if (!system) {
            change.problem = "xscreensaver's app-defaults file has no list of programs";
            return change;
        }
        if (!userText)
            text = std::string(WrittenMark) + "the system's list of programs, with the show added.\n\n";
        else if (!text.empty() && text.back() != '\n')
            text += '\n';
        text += std::string(ProgramsKey) + ":" + systemText.substr(system->begin, system->end - system->begin) + "\n";
        value = programs(text, Source::UserFile);
    }
    const std::vector<Entry> listed = entries(text, *value);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (sameCommand(command(listed[i].text), command(asRead(entry))) && namesTheShow(listed[i].text)) {
            change.text = text;
            change.changed = !userText || text != *userText;
            change.number = static_cast<int>(i) + 1;
            return change;
        }
    }
    change.changed = true;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (namesTheShow(listed[i].text)) {
            text.replace(listed[i].written.begin, listed[i].written.end - listed[i].written.begin, entry);
            change.text = text;
            change.number = static_cast<int>(i) + 1;
            return change;
        }
    }
    const std::string line = std::string(EntryIndent) + entry;
    if (listed.empty()) {
        // A list cut off after its first continuation goes on with the show.
        text.insert(value->end, endsInOpenContinuation(text, *value) ? "\n" + line : std::string(Continuation) + line);
    } else if (const Entry& last = listed.back(); last.separator) {
        text.insert(last.separator->end, std::string(Continuation) + line + Separator);
    } else {
        text.insert(last.written.end, std::string(Separator) + Continuation + line);
    }
    change.text = text;
    change.number = static_cast<int>(listed.size()) + 1;
    return change;
}

XScreenSaverSettings::Change XScreenSaverSettings::withoutShow(const std::string& userText)
{
    Change change;
    change.text = userText;
    for (;;) {
        const std::optional<Span> value = programs(change.text, Source::UserFile);
        if (!value)
            return change;
        const std::vector<Entry> listed = entries(change.text, *value);
        const auto show =
            std::find_if(listed.rbegin(), listed.rend(), [](const Entry& entry) { return namesTheShow(entry.text); });
        if (show == listed.rend())
            return change;
        const std::size_t index = static_cast<std::size_t>(listed.rend() - show) - 1;
        const Span cut = stretchOf(change.text, *value, characters(change.text, *value), listed, index);
        change.text.erase(cut.begin, cut.end - cut.begin);
        keepSelection(change.text, static_cast<int>(index));
        change.changed = true;
    }
}

} // namespace kazami
