#include "Launcher.h"

#include "internal/StartUp.h"

namespace forms {

std::string Launcher::commandLine(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

int Launcher::run(int argc, char** argv, const Identity& identity, const std::function<void()>& main)
{
    StartUp(argc, argv, identity).run(main);
}

} // namespace forms
