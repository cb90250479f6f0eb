#include "SaverWindowTest.h"

#include "runtime/Screen.h"
#include "runtime/SystemRoutines.h"

namespace kazami::test {

void SaverWindowTest::SetUp()
{
    forms::Screen::setMetrics(forms::Screen::Metrics{ScreenWidth, ScreenHeight, TwipsPerPixel, TwipsPerPixel});
    ASSERT_TRUE(forms::RegisterModule("kazami.scr", registryDirectory()));
    app.setObserver(&recorder);
}

void SaverWindowTest::TearDown()
{
    app.setObserver(nullptr);
    forms::UnregisterModule();
    forms::Screen::setMetrics(std::nullopt);
}

Form1& SaverWindowTest::loadSaver()
{
    Form1& form = Form1::instance();
    form.Show();
    form.Timer1.setEnabled(false);
    return form;
}

} // namespace kazami::test
