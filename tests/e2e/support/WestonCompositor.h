#pragma once

#include "HeadlessDesktop.h"

#include <string>

namespace kazami::e2e {

// weston, the reference compositor, for one test: its headless back end
// with the pixman renderer, its desktop shell (a panel and a background of
// its own), one output and no Xwayland, gone with the object. Screenshots
// come through its screenshooter, which it serves to any client when
// started with its debugging protocol.
//
// It offers neither the layer shell nor an idle protocol, and no standard
// protocol lets a test inject input: its headless back end has no seat at
// all, so the show there sees no pointer and no key. movePointer, click and
// typeKey refuse; injectsInput() says so.
class WestonCompositor : public HeadlessDesktop {
public:
    explicit WestonCompositor(int width = 1024, int height = 768);

    std::string name() const override { return "weston"; }

    bool injectsInput() const override { return false; }
    bool movePointer(double, double) override { return false; }
    bool click() override { return false; }
    bool typeKey(const std::string&) override { return false; }
    Snapshot screenshot() const override;
};

} // namespace kazami::e2e
