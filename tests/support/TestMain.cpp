#include "SessionRuntimeDirectory.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// The widget tests need a QApplication; the headless platform keeps them
// independent of any display the developer happens to have.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const kazami::testkit::SessionRuntimeDirectory runtimeDirectory;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
