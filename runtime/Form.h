#pragma once

#include "Color.h"
#include "Control.h"
#include "Font.h"
#include "FormLook.h"
#include "Picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace forms {

struct KeyStroke;

// Show's style argument.
constexpr int Modeless = 0;
constexpr int Modal = 1;

// QueryUnload's reason: the window system asked to close the window (its
// Close button or menu item, a window manager's or a session's close).
constexpr std::int16_t FormControlMenu = 0;

// A top-level window made from a fixed layout of controls. Left, Top, Width
// and Height are the window's outer rectangle on the screen.
class Form : public Control, private ControlOwner {
public:
    ~Form() override;

    // Loads the form if it is not loaded (its Load event runs first), then
    // shows it. With Modal the call returns once the form is hidden or unloaded.
    void Show(int style = Modeless);
    void Hide();
    // Unloads the form: it disappears, its controls stop receiving events, and
    // the next use of the form loads a new one.
    void Unload();
    bool isLoaded() const override { return loaded_; }

    BorderStyle borderStyle() const { return look_.borderStyle; }
    void setBorderStyle(BorderStyle style);
    void setWindowState(WindowState state);
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool preview) { keyPreview_ = preview; }
    Color BackColor() const { return look_.backColor; }
    void setBackColor(Color color);
    const std::string& Caption() const { return look_.caption; }
    void setCaption(const std::string& caption);
    void setIcon(const Picture& icon);
    void setFont(const Font& font) { font_ = font; }
    const Font& font() const { return font_; }
    // Sets the client area in twips; Width and Height then include the frame.
    void setClientSize(double width, double height);

    std::int16_t hWnd() const { return handle_; }

    // Puts the window into the topmost band or takes it out.
    void setTopmost(bool topmost);
    bool isTopmost() const { return look_.topmost; }

    void setVisible(bool visible) override;

    std::function<void()> onLoad;
    std::function<void(std::int16_t& keyCode, std::int16_t& shift)> onKeyDown;
    std::function<void(std::int16_t& keyAscii)> onKeyPress;
    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> onMouseMove;
    // The form's window took another size while it was shown: a form that
    // covers the desktop follows its screen when the screen changes size or
    // another monitor becomes the primary one. Not raised when the form is
    // first shown, which Load lays out.
    std::function<void()> onResize;
    // Asked before the window system's close request unloads the form; a
    // non-zero Cancel keeps it loaded.
    std::function<void(std::int16_t& Cancel, std::int16_t UnloadMode)> onQueryUnload;

    // Gives a form with KeyPreview a key first: its KeyDown, then, for a key
    // that types, its KeyPress. Returns the character that KeyPress left (0
    // when it discarded it), or the typed one when the form has no preview.
    std::int16_t previewKey(const KeyStroke& stroke);

    // The window system asks to close the window. The request becomes a
    // program event: QueryUnload decides, and unless it cancels (or ends the
    // program), the form unloads. No window goes behind the program's back.
    void requestClose();

    const std::vector<Control*>& controls() const override { return controls_; }
    bool routeKey(const KeyPress& press) override;

protected:
    explicit Form(std::string name);

    // Hands the form's ownership back to its slot when it is unloaded.
    virtual std::unique_ptr<Form> release() = 0;

private:
    // Controls register themselves here so the form can order their focus.
    void addControl(Control* control) override;
    void removeControl(Control* control) override;

    void placeWidget() override;
    // Every setter of the look ends here: the window shows the new look.
    void showLook();
    // The window manager's frame: Width and Height include it, and a frame
    // learnt before Load makes them grow by it.
    void takeFrame(int frameWidthPixels, int frameHeightPixels);

    // The window that shows the form, one of the run time's own.
    class Surface;
    std::unique_ptr<Surface> surface_;
    std::vector<Control*> controls_;
    FormLook look_;
    bool keyPreview_ = false;
    Font font_;
    bool loaded_ = false;
    std::int16_t handle_ = 0;
    // The frame's share of Width and Height, in twips.
    double frameWidth_ = 0;
    double frameHeight_ = 0;
};

// A form the program refers to by its class, as a global: instance() loads a
// new one when none is loaded, as naming a form does in the forms' language.
template <class F>
class FormOf : public Form {
public:
    static F& instance()
    {
        if (!slot())
            slot().reset(new F());
        return *slot();
    }
    static bool exists() { return slot() != nullptr; }
    // Unloads the form if one is loaded; unloading a form that is not loaded does nothing.
    static void unloadInstance()
    {
        if (slot())
            slot()->Unload();
    }

protected:
    using Form::Form;
    std::unique_ptr<Form> release() override { return std::move(slot()); }

private:
    static std::unique_ptr<F>& slot()
    {
        // Never destroyed at exit: should anything end the process through
        // exit (the toolkit does, on a broken display), a form destroyed then
        // would send its windows' last requests over a connection that is
        // already closed. The run time's own ways out unload forms first.
        static auto* form = new std::unique_ptr<F>();
        return *form;
    }
};

} // namespace forms
