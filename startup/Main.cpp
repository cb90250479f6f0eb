#include "startup/Main.h"

#include "dialogs/Form2.h"
#include "runtime/Application.h"
#include "saver/Form1.h"
#include "startup/Identity.h"

namespace kazami {

void Main()
{
    // One whole-text comparison: "/c" followed by anything else is not "/c".
    if (forms::Command() == Identity::ConfigureSwitch)
        Form2::instance().Show();
    else
        Form1::instance().Show();
}

} // namespace kazami
