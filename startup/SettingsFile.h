#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace kazami {

// A settings file in the user's home, read and replaced the safe way: a
// symbolic link or anything but a regular file of the user's own is refused,
// never followed, and a new text goes into a fresh file in the same folder
// that then takes the old one's name in one step, so that nobody ever reads
// half a file and nothing planted there is written through.
class SettingsFile {
public:
    struct Contents {
        // Nothing when there is no file.
        std::optional<std::string> text;
        mode_t mode = 0;
        // Why the file cannot be used; empty when it can.
        std::string problem;
    };

    static Contents read(const std::string& path);

    // Puts `text` in place under `path` with the permissions `mode`; empty
    // when it did, else what went wrong (and nothing was changed).
    static std::string replace(const std::string& path, const std::string& text, mode_t mode);

    // The permissions a new file gets: readable and writable as the umask allows.
    static mode_t newFileMode();
};

} // namespace kazami
