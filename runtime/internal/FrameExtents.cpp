#include "internal/FrameExtents.h"

#include "internal/x11/FrameExtentsRequests.h"

#include <QWidget>

#include <chrono>
#include <thread>

namespace forms {
namespace {

constexpr int AskAgainMs = 2;

} // namespace

std::optional<QMargins> FrameExtents::request(QWidget& window, const XConnections* connections)
{
    const FrameExtentsRequests requests(connections);
    if (!requests.managerAnswers())
        return std::nullopt;
    // Only a window that exists can be asked about; without a manager to
    // answer, it is made at its usual time, when it is first shown.
    const auto id = static_cast<std::uint32_t>(window.winId());
    requests.ask(id);
    // The answer is a property on the window; the toolkit's own event queue
    // is left alone while it comes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerTimeoutMs);
    for (;;) {
        if (const std::optional<FrameExtentsRequests::Sides> sides = requests.answer(id))
            return QMargins(sides->left, sides->top, sides->right, sides->bottom);
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(AskAgainMs));
    }
}

} // namespace forms
