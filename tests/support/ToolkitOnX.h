#pragma once

// For the test binaries that drive the toolkit in-process on a private X
// server: they start the server, point DISPLAY at it, and then run here.

#include "internal/LaunchEnvironment.h"
#include "internal/x11/XConnections.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kazami::testkit {

// Runs every test with the run time's connections to the X server made as
// the program's start-up makes them: its own first, then the toolkit's.
inline int runTestsOnToolkit(int argc, char** argv)
{
    forms::XConnections x11;
    if (const std::string problem = x11.open(forms::LaunchEnvironment::fromProcess()); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    QApplication toolkit(argc, argv);
    x11.attachToolkit();
    return RUN_ALL_TESTS();
}

// Lets the toolkit handle what is pending and waits until the server has
// done everything asked of it so far, twice: what the first round sends,
// the second sees done.
inline void settleToolkitAndServer()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::processEvents();
        std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
    }
}

} // namespace kazami::testkit
