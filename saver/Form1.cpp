#include "saver/Form1.h"

#include "runtime/Application.h"
#include "runtime/ControlDesign.h"
#include "runtime/Resources.h"
#include "runtime/Screen.h"
#include "runtime/SystemRoutines.h"
#include "startup/Identity.h"

#include <cmath>

namespace kazami {
namespace {

using forms::Rect;

constexpr int TimerInterval = 100;
constexpr int StagePixelWidth = 640;
constexpr int StagePixelHeight = 480;

constexpr int SlideTickMs = 30;
constexpr int ScrollTickMs = 50;
constexpr int TitlePasses = 50;
constexpr int DropSteps = 5;
constexpr int ShotHoldTicks = 150;
constexpr int PoemHoldTicks = 10 * 10;
// The poem stops when its last 280 pixel rows fill the top of the stage.
constexpr int PoemRowsLeftInView = 280;

constexpr char CaptionBreak = '\r';

// Every image of the stage with its picture and its design rectangle (laid
// out at 15 twips to the pixel; the pictures set the real sizes), hidden
// until a scene shows it.
struct ImageRow {
    forms::Image Form1::*control;
    forms::ImageDesign design;
};

const ImageRow StageImages[] = {
    {&Form1::photo, {.rect = {1560, 600, 1695, 375}, .visible = false}},
    {&Form1::title, {.rect = {-6600, -120, 7680, 615}, .picture = "pictures/title.bmp", .visible = false}},
    {&Form1::title1, {.rect = {-4560, 480, 5145, 870}, .picture = "pictures/title1.bmp", .visible = false}},
    {&Form1::title2, {.rect = {-4560, 840, 5145, 870}, .picture = "pictures/title2.bmp", .visible = false}},
    {&Form1::title3, {.rect = {-4560, 1200, 5145, 870}, .picture = "pictures/title3.bmp", .visible = false}},
    {&Form1::photo1, {.rect = {-4200, 2160, 4680, 3315}, .picture = "pictures/photo1.bmp", .visible = false}},
    {&Form1::photo2, {.rect = {-5280, 2280, 6090, 3255}, .picture = "pictures/photo2.bmp", .visible = false}},
    {&Form1::photo3, {.rect = {-5040, 2640, 6060, 3930}, .picture = "pictures/photo3.bmp", .visible = false}},
    {&Form1::photo4, {.rect = {-4560, 3000, 5805, 4050}, .picture = "pictures/photo4.bmp", .visible = false}},
    {&Form1::shot1, {.rect = {9000, 120, 4800, 3135}, .picture = "pictures/shot1.bmp", .visible = false}},
    {&Form1::shot2, {.rect = {8760, 480, 7050, 2280}, .picture = "pictures/shot2.bmp", .visible = false}},
    {&Form1::shot3, {.rect = {8520, 840, 6600, 2145}, .picture = "pictures/shot3.bmp", .visible = false}},
    {&Form1::shot4, {.rect = {8280, 1320, 2925, 3540}, .picture = "pictures/shot4.bmp", .visible = false}},
    {&Form1::shot5, {.rect = {7920, 1920, 6105, 2175}, .picture = "pictures/shot5.bmp", .visible = false}},
    {&Form1::poem, {.rect = {6000, 4680, 4815, 15000}, .picture = "pictures/poem.bmp", .visible = false}},
};

const Rect StageDesignRect{120, 120, 10815, 6855};
// The caption: green on black, centred, its size following its text.
const forms::LabelDesign CaptionDesign{.caption = "bun",
                                       .rect = {1860, 1320, 435, 240},
                                       .font = {.name = "ＭＳ 明朝", .size = 12, .bold = true},
                                       .foreColor = forms::Green,
                                       .backColor = forms::Black,
                                       .alignment = forms::Alignment::Center,
                                       .autoSize = true,
                                       .tabIndex = 1,
                                       .visible = false};

// The pages of each picture's caption, pictures 1 to 9.
constexpr std::int16_t CaptionPages[Form1::PictureCount] = {2, 2, 3, 3, 1, 1, 1, 1, 1};

// The show, in order, for ever.
enum class SceneKind { Title, TitledPhoto, Shot, Poem };

struct Scene {
    SceneKind kind;
    std::int16_t k;
    forms::Image Form1::*picture;
};

const Scene ShowCycle[] = {
    {SceneKind::Title, 0, nullptr},
    {SceneKind::TitledPhoto, 1, &Form1::photo1},
    {SceneKind::TitledPhoto, 2, &Form1::photo2},
    {SceneKind::TitledPhoto, 3, &Form1::photo3},
    {SceneKind::TitledPhoto, 4, &Form1::photo4},
    {SceneKind::Shot, 5, &Form1::shot1},
    {SceneKind::Shot, 6, &Form1::shot2},
    {SceneKind::Shot, 7, &Form1::shot3},
    {SceneKind::Shot, 8, &Form1::shot4},
    {SceneKind::Shot, 9, &Form1::shot5},
    {SceneKind::Poem, 0, nullptr},
};

} // namespace

Form1::Form1()
    : FormOf<Form1>("Form1")
    , Fbase(*this, "Fbase")
    , Timer1(Fbase, "Timer1", TimerInterval, true)
    , Timer2(Fbase, "Timer2", TimerInterval, true)
    , photo(Fbase, "photo")
    , bun(Fbase, "bun")
    , title(Fbase, "title")
    , title1(Fbase, "title1")
    , title2(Fbase, "title2")
    , title3(Fbase, "title3")
    , photo1(Fbase, "photo1")
    , photo2(Fbase, "photo2")
    , photo3(Fbase, "photo3")
    , photo4(Fbase, "photo4")
    , shot1(Fbase, "shot1")
    , shot2(Fbase, "shot2")
    , shot3(Fbase, "shot3")
    , shot4(Fbase, "shot4")
    , shot5(Fbase, "shot5")
    , poem(Fbase, "poem")
{
    setBorderStyle(forms::BorderStyle::None);
    setWindowState(forms::WindowState::Maximized);
    setKeyPreview(true);
    setBackColor(forms::White);
    setCaption("Form1");
    setIcon(forms::LoadPicture(Identity::IconResource));

    Fbase.setRect(StageDesignRect);
    Fbase.setBorderStyle(0);
    Fbase.setTabIndex(0);

    // Every picture is loaded here, once, with the window.
    for (const ImageRow& row : StageImages)
        ApplyDesign(this->*row.control, row.design);
    ApplyDesign(bun, CaptionDesign);

    onLoad = [this] { Form_Load(); };
    onResize = [this] { Form_Resize(); };
    onMouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { Form_MouseMove(b, s, x, y); };
    onKeyDown = [this](std::int16_t& code, std::int16_t& shift) { Form_KeyDown(code, shift); };
    onKeyPress = [this](std::int16_t& ascii) { Form_KeyPress(ascii); };
    onQueryUnload = [this](std::int16_t& cancel, std::int16_t mode) { Form_QueryUnload(cancel, mode); };
    Fbase.onMouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { Fbase_MouseMove(b, s, x, y); };
    bun.onMouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { bun_MouseMove(b, s, x, y); };
    Timer1.onTimer = [this] { Timer1_Timer(); };
    Timer2.onTimer = [this] { Timer2_Timer(); };
}

void Form1::Form_Load()
{
    // A second copy leaves at once, before it touches the pointer or the
    // stacking order of the copy that is running.
    const std::int16_t hModule = forms::GetModuleHandle(ScrFileName);
    if (forms::GetModuleUsage(hModule) > 1)
        forms::End();

    setBackColor(forms::Black);
    tickFlag = 1;
    forms::ShowCursor(false);
    lastX = 0;
    lastY = 0;
    positionRecorded = false;
    SetTopmost(hWnd(), true);

    Fbase.setBackColor(forms::Black);
    Fbase.setWidth(forms::Screen::TwipsPerPixelX() * StagePixelWidth);
    Fbase.setHeight(forms::Screen::TwipsPerPixelY() * StagePixelHeight);
    CentreStage();

    FillCaptionTable();
}

void Form1::Form_Resize()
{
    // The window covers the screen and follows it when the screen changes
    // size (a monitor's new mode, another monitor taking over, the first
    // monitor of a desktop that had none): the stage goes back to its middle.
    CentreStage();
}

void Form1::CentreStage()
{
    Fbase.setLeft((forms::Screen::Width() - Fbase.Width()) / 2);
    Fbase.setTop((forms::Screen::Height() - Fbase.Height()) / 2);
}

void Form1::FillCaptionTable()
{
    // A page's lines are joined by single carriage returns; its empty first
    // line (two on a continuation page) makes the breaks that open it.
    for (int k = 1; k <= PictureCount; ++k) {
        capPageCount[k] = CaptionPages[k - 1];
        for (int j = 1; j <= capPageCount[k]; ++j) {
            const std::string resource = "captions/caption-" + std::to_string(k) + "-" + std::to_string(j) + ".txt";
            std::string page;
            bool first = true;
            for (const std::string& line : forms::LoadLines(resource)) {
                if (!first)
                    page += CaptionBreak;
                page += line;
                first = false;
            }
            capText[k][j] = page;
        }
    }
}

void Form1::Timer1_Timer()
{
    Timer1.setEnabled(false);
    RunShow();
}

void Form1::RunShow()
{
    for (;;) {
        for (const Scene& scene : ShowCycle) {
            // Each scene gets its own copy of the number, so none can change the cycle's.
            const std::int16_t k = scene.k;
            switch (scene.kind) {
            case SceneKind::Title: ShowTitle(); break;
            case SceneKind::TitledPhoto: ShowTitledPhoto(k, this->*scene.picture); break;
            case SceneKind::Shot: ShowShot(k, this->*scene.picture); break;
            case SceneKind::Poem: ScrollPoem(); break;
            }
        }
    }
}

void Form1::ShowTitle()
{
    const double W = Fbase.Width();
    const double H = Fbase.Height();

    // Frame 2 gives the subtitle's size; all three frames share it.
    photo.setPicture(title2.picture());
    const double w = photo.Width();
    const double h = photo.Height();
    const double m = (H - (title.Height() + h)) / 2;
    title.setTop(m);
    title.setLeft((W - title.Width()) / 2);
    photo.setTop(m + title.Height());
    photo.setLeft((W - w) / 2);
    title.setVisible(true);
    photo.setVisible(true);

    forms::Image* const frames[] = {&title1, &title2, &title3, &title2};
    const int passes = TitlePasses * slowFactor;
    for (int pass = 1; pass <= passes; ++pass) {
        for (forms::Image* frame : frames) {
            photo.setPicture(frame->picture());
            WaitOneTick();
        }
    }

    title.setVisible(false);
    photo.setVisible(false);
}

void Form1::ShowTitledPhoto(const std::int16_t& k, forms::Image& pic)
{
    const double W = Fbase.Width();
    const double H = Fbase.Height();

    photo.setPicture(pic.picture());
    const double w = photo.Width();
    const double h = photo.Height();
    bun.setForeColor(forms::Green);
    int page = 1;
    bun.setCaption(capText[k][page]);

    // Photograph and caption are centred as one block by the size of page 1.
    const double m = (H - (bun.Height() + h)) / 2;
    bun.setTop(m + h);
    bun.setLeft((W - bun.Width()) / 2);
    photo.setTop(m);
    photo.setLeft(-w);
    bun.setVisible(true);
    photo.setVisible(true);

    const double start = -w;
    const double end = W;
    const double step = forms::Screen::TwipsPerPixelX() / slowFactor;
    for (double x = start; x <= end; x += step) {
        StartTicker(SlideTickMs);
        WaitTick();
        photo.Move(x);
        const int j = CaptionPageAt(x, w, W, capPageCount[k]);
        if (j != page) {
            page = j;
            bun.setCaption(capText[k][j]);
        }
        forms::DoEvents();
    }

    bun.setVisible(false);
    photo.setVisible(false);
}

int Form1::CaptionPageAt(double x, double w, double W, int n)
{
    const double s = (W + w) / (n - 1);
    const double q = (x + w) / s;
    // The default rounding mode sends an exact half to the even neighbour.
    const double r = std::nearbyint(q);
    return static_cast<int>(r) + 1;
}

void Form1::ShowShot(const std::int16_t& k, forms::Image& pic)
{
    const double W = Fbase.Width();
    const double H = Fbase.Height();

    photo.setPicture(pic.picture());
    const double w = photo.Width();
    const double h = photo.Height();
    bun.setForeColor(forms::Red);
    bun.setCaption(capText[k][1]);
    bun.setTop(H / 2);
    bun.setLeft((W - bun.Width()) / 2);
    photo.setTop(-h);
    const double L = (W - w) / 2;
    photo.setLeft(L);
    bun.setVisible(true);
    photo.setVisible(true);

    // Six positions, as fast as they can be drawn, ending on the centre line.
    const double start = -h;
    const double end = H / 2 - h;
    const double step = (end - start) / DropSteps;
    for (double y = start; y <= end; y += step) {
        photo.Move(L, y);
        forms::DoEvents();
    }
    WaitTicks(ShotHoldTicks * slowFactor);

    bun.setVisible(false);
    photo.setVisible(false);
}

void Form1::ScrollPoem()
{
    const double W = Fbase.Width();
    const double H = Fbase.Height();

    photo.setPicture(poem.picture());
    const double w = photo.Width();
    const double h = photo.Height();
    const double L = (W - w) / 2;
    photo.setLeft(L);
    photo.setTop(H);
    photo.setVisible(true);

    const double start = H;
    const double end = -h + PoemRowsLeftInView * forms::Screen::TwipsPerPixelY();
    const double step = -forms::Screen::TwipsPerPixelY() / slowFactor;
    for (double y = start; y >= end; y += step) {
        StartTicker(ScrollTickMs);
        WaitTick();
        photo.Move(L, y);
        forms::DoEvents();
    }
    WaitTicks(PoemHoldTicks * slowFactor);

    photo.setVisible(false);
}

void Form1::Timer2_Timer()
{
    tickFlag = 1;
    Timer2.setInterval(TimerInterval);
}

void Form1::StartTicker(const std::int16_t& ms)
{
    Timer2.setEnabled(false);
    Timer2.setInterval(ms);
    tickFlag = 0;
    Timer2.setEnabled(true);
}

void Form1::WaitTick()
{
    while (tickFlag == 0)
        forms::DoEvents();
}

void Form1::WaitTicks(const std::int16_t& n)
{
    // The end is read once; a count below 0 makes no pass at all.
    const int last = n;
    for (int i = 0; i <= last; ++i)
        WaitOneTick();
}

void Form1::WaitOneTick()
{
    tickFlag = 0;
    while (tickFlag == 0)
        forms::DoEvents();
}

void Form1::Form_MouseMove(std::int16_t, std::int16_t, float X, float Y) { PointerTest(X, Y); }

void Form1::Fbase_MouseMove(std::int16_t, std::int16_t, float X, float Y) { PointerTest(X, Y); }

void Form1::bun_MouseMove(std::int16_t, std::int16_t, float X, float Y) { PointerTest(X, Y); }

void Form1::PointerTest(float X, float Y)
{
    // The first event only records where the pointer is: the window system
    // reports a pointer that has not moved when the window appears. The
    // three objects measure from different corners, yet share one record.
    // That a position was taken is kept apart from its value: a pointer on
    // the left edge has X = 0, and was taken as nothing recorded.
    if (!positionRecorded) {
        lastX = X;
        lastY = Y;
        positionRecorded = true;
        return;
    }
    if (lastX != X || lastY != Y)
        QuitSaver();
}

void Form1::Form_KeyDown(std::int16_t&, std::int16_t&) { QuitSaver(); }

void Form1::Form_KeyPress(std::int16_t&) { QuitSaver(); }

// Closing the saver's window, however the desktop asks, ends the saver as a key does.
void Form1::Form_QueryUnload(std::int16_t&, std::int16_t) { QuitSaver(); }

void Form1::QuitSaver()
{
    forms::ShowCursor(true);
    SetTopmost(hWnd(), false);
    forms::End();
}

void Form1::SetTopmost(std::int16_t hWnd, std::int16_t onTop)
{
    const std::int16_t insertAfter = onTop != 0 ? forms::HWND_TOPMOST : forms::HWND_NOTOPMOST;
    forms::SetWindowPos(hWnd, insertAfter, 0, 0, 0, 0, forms::SWP_NOMOVE | forms::SWP_NOSIZE);
}

} // namespace kazami
