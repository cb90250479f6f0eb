#include "startup/Main.h"
#include "runtime/Launcher.h"
#include "startup/Identity.h"
#include "startup/TerminalOptions.h"

int main(int argc, char** argv)
{
    // A person's options in a terminal are answered here, before the run
    // time opens any display; every other command line is the hosts'.
    if (const std::optional<int> status = kazami::TerminalOptions::answer(argc, argv))
        return *status;
    const forms::Launcher::Identity identity{kazami::Identity::ModuleName, kazami::Identity::ConfigureSwitch};
    return forms::Launcher::run(argc, argv, identity, kazami::Main);
}
