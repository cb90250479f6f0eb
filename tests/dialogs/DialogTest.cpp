#include "DialogTest.h"
#include "TestAccess.h"

#include "dialogs/DocumentSelection.h"

#include <QApplication>
#include <QFontInfo>
#include <QWidget>

namespace kazami::test {
namespace {

// A few rounds let a posted click run and the events it causes follow.
constexpr int SettleRounds = 4;

} // namespace

DialogTest::DialogTest() { docSel = 0; }

void DialogTest::settle()
{
    for (int i = 0; i < SettleRounds; ++i) {
        QApplication::processEvents();
        // An empty program event keeps the round from resting: settling
        // delivers what is queued and lets no time pass.
        forms::TestAccess::post(app, [] {});
        app.doEvents();
    }
}

std::string DialogTest::familyOf(const QWidget& widget) { return QFontInfo(widget.font()).family().toStdString(); }

std::string DialogTest::familyFor(const forms::Font& font)
{
    return font.name == "Times New Roman" ? "Liberation Serif" : "IPAMincho";
}

} // namespace kazami::test
