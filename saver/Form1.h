#pragma once

#include "runtime/Form.h"
#include "runtime/Image.h"
#include "runtime/Label.h"
#include "runtime/PictureBox.h"
#include "runtime/Timer.h"

#include <array>
#include <cstdint>
#include <string>

namespace kazami {

// The saver window: a black screen with the 640 x 480 stage in its middle,
// the endless show on the stage, and a watch on the pointer and the keys
// that ends everything at once.
class Form1 : public forms::FormOf<Form1> {
public:
    static constexpr int PictureCount = 9;
    static constexpr int MaxPages = 3;

    // The show's pace: it divides the steps of the slide and the scroll and
    // multiplies the title's passes and the holds.
    static constexpr int slowFactor = 1;

    Form1();

    // The stage and everything on it, in the order the layout creates them.
    forms::PictureBox Fbase;
    forms::Timer Timer1;
    forms::Timer Timer2;
    forms::Image photo;
    forms::Label bun;
    forms::Image title;
    forms::Image title1;
    forms::Image title2;
    forms::Image title3;
    forms::Image photo1;
    forms::Image photo2;
    forms::Image photo3;
    forms::Image photo4;
    forms::Image shot1;
    forms::Image shot2;
    forms::Image shot3;
    forms::Image shot4;
    forms::Image shot5;
    forms::Image poem;

    // The caption table: capText[k][j] is page j of picture k, both from 1.
    std::array<std::array<std::string, MaxPages + 1>, PictureCount + 1> capText;
    std::array<std::int16_t, PictureCount + 1> capPageCount{};

    // Set-up and the input watch.
    void Form_Load();
    void Form_Resize();
    void Form_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Fbase_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void bun_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Form_KeyDown(std::int16_t& KeyCode, std::int16_t& Shift);
    void Form_KeyPress(std::int16_t& KeyAscii);
    void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode);
    void QuitSaver();
    void SetTopmost(std::int16_t hWnd, std::int16_t onTop);

    // The tick clock.
    void Timer2_Timer();
    void StartTicker(const std::int16_t& ms);
    void WaitTick();
    void WaitTicks(const std::int16_t& n);

    // The show.
    void Timer1_Timer();
    void RunShow();
    void ShowTitle();
    void ShowTitledPhoto(const std::int16_t& k, forms::Image& pic);
    void ShowShot(const std::int16_t& k, forms::Image& pic);
    void ScrollPoem();

    // The page of an n-page caption to show while a photograph of width w
    // stands at Left x on a stage of width W: 1 at x = -w, n at x = W.
    static int CaptionPageAt(double x, double w, double W, int n);

    // The module-level state, visible to tests.
    double lastX = 0;
    double lastY = 0;
    // Whether lastX and lastY hold a recorded position: any value, 0 on the
    // left edge or in the corner included, can be one.
    bool positionRecorded = false;
    int tickFlag = 0;

private:
    void PointerTest(float X, float Y);
    void CentreStage();
    void FillCaptionTable();
    void WaitOneTick();
};

} // namespace kazami
