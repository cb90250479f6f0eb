/*
 * Registers this process before each test and, after it, detaches the observer before
 * unregistering; loadSaver stops Timer1 only once the form is shown.
 */
#include "SaverWindowTest.h"
#include "TestAccess.h"

#include "runtime/SystemRoutines.h"

namespace kazami::test {

void SaverWindowTest::SetUp() { ASSERT_TRUE(forms::RegisterModule("kazami.scr", registryDirectory())); }

void SaverWindowTest::TearDown()
{
    forms::TestAccess::setObserver(app, nullptr);
    forms::UnregisterModule();
}

Form1& SaverWindowTest::loadSaver()
{
    Form1& form = Form1::instance();
    form.Show();
    form.Timer1.setEnabled(false);
    return form;
}

} // namespace kazami::test
