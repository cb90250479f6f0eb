#include "startup/Main.h"
#include "runtime/Launcher.h"
#include "startup/Identity.h"

int main(int argc, char** argv)
{
    const forms::Launcher::Identity identity{kazami::Identity::ModuleName, kazami::Identity::ConfigureSwitch};
    return forms::Launcher::run(argc, argv, identity, kazami::Main);
}
