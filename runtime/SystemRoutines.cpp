/*
 * Carries window and pointer calls over to the run time: a handle becomes a form through the
 * registry, and pointer counting goes to the current Application.
 */
#include "SystemRoutines.h"

#include "Application.h"
#include "Form.h"
#include "internal/FormRegistry.h"
#include "internal/RunTimeKeys.h"

#include <QWidget>

namespace forms {

std::int16_t SetWindowPos(std::int16_t hWnd, std::int16_t hWndInsertAfter, std::int16_t X, std::int16_t Y,
                          std::int16_t cx, std::int16_t cy, std::int16_t wFlags)
{
    FormRegistry* registry = FormRegistry::existing();
    Form* form = registry ? registry->formByHandle(hWnd) : nullptr;
    if (!form)
        return 0;
    // Any other hWndInsertAfter, 0 included, leaves the topmost setting alone.
    if (hWndInsertAfter == HWND_TOPMOST)
        form->setTopmost(true);
    else if (hWndInsertAfter == HWND_NOTOPMOST)
        form->setTopmost(false);
    QWidget* window = form->nativeWidget();
    // With wFlags 3 both bits are set, so neither position nor size changes.
    if (!(wFlags & SWP_NOMOVE))
        window->move(X, Y);
    if (!(wFlags & SWP_NOSIZE))
        window->resize(cx, cy);
    return 1;
}

// ShowCursor's hold on the pointer display count.
class SystemRoutine {
public:
    static int showPointer(bool show)
    {
        // Throws std::logic_error when no run time exists.
        return Application::current().adjustPointerDisplayCount(show ? 1 : -1, RunTimeKeys::key());
    }
};

std::int16_t ShowCursor(std::int16_t bShow)
{
    return static_cast<std::int16_t>(SystemRoutine::showPointer(bShow != 0));
}

} // namespace forms
