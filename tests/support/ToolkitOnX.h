#pragma once

// For the test binaries that drive the toolkit in-process on a private X
// server: they start the server, point the toolkit at it, and then run here.
// Those binaries link the real-window test kit, whose XvfbServer this uses.

#include "RootPixels.h"
#include "XvfbServer.h"

#include "SessionRuntimeDirectory.h"
#include "internal/DisplayLinks.h"
#include "internal/LaunchEnvironment.h"
#include "internal/x11/XConnections.h"
#include "internal/x11/XcbOwned.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kazami::testkit {

// Points DISPLAY at the private server and the toolkit at its xcb platform
// plugin; false, with a line on standard error, when the server did not start.
inline bool pointToolkitAt(const e2e::XvfbServer& server)
{
    if (!server.running()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return false;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

// Runs every test with the run time's connections to the X server made as
// the program's start-up makes them, its own first, then the toolkit's, and
// lent to the forms as the start-up lends them.
inline int runTestsOnToolkit(int argc, char** argv)
{
    forms::XConnections x11;
    const forms::DisplayLinks::Lending lent({&x11, nullptr, nullptr});
    if (const std::string problem = x11.open(forms::LaunchEnvironment::fromProcess()); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    const SessionRuntimeDirectory runtimeDirectory;
    QApplication toolkit(argc, argv);
    x11.attachToolkit();
    return RUN_ALL_TESTS();
}

// Waits until the server has done everything asked of it on the connection
// so far: one round trip.
inline void roundTrip(xcb_connection_t* connection)
{
    const forms::XcbOwned<xcb_get_input_focus_reply_t> answer(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The connection of the toolkit's xcb platform plugin (QX11Application).
inline xcb_connection_t* toolkitConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Every screen as the X server holds it, side by side, read on a connection
// of the test's own, in 8 bits a channel whatever the screens' depth.
inline QImage grabScreens()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::vector<QImage> roots;
    int width = 0;
    int height = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it)) {
        QImage root = grabRoot(connection, it.data);
        if (root.isNull())
            continue;
        roots.push_back(std::move(root));
        width += roots.back().width();
        height = std::max(height, roots.back().height());
    }
    xcb_disconnect(connection);
    if (roots.empty())
        return QImage();
    QImage all(width, height, QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter painter(&all);
    int left = 0;
    for (const QImage& root : roots) {
        painter.drawImage(left, 0, root);
        left += root.width();
    }
    return all;
}

// Lets the toolkit handle what is pending and waits until the server has
// done everything asked of it so far, twice: what the first round sends,
// the second sees done.
inline void settleToolkitAndServer()
{
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::processEvents();
        roundTrip(toolkitConnection());
    }
}

} // namespace kazami::testkit
