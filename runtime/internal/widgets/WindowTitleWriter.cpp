#include "internal/widgets/WindowTitleWriter.h"

#include "internal/x11/TitleRequests.h"

#include <QEvent>
#include <QWidget>

namespace forms {

WindowTitleWriter::WindowTitleWriter(QWidget& window, const XConnections* connections)
    : QObject(&window)
    , connections_(connections)
{
    window.installEventFilter(this);
}

void WindowTitleWriter::follow(QWidget& window, const XConnections* connections)
{
    new WindowTitleWriter(window, connections);
}

bool WindowTitleWriter::eventFilter(QObject* watched, QEvent* event)
{
    // The toolkit has written the title before each of these events is sent:
    // a window is shown once its native window is made, and the native window
    // may be made again. A window without one yet has nothing to write on.
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::WinIdChange || type == QEvent::WindowTitleChange) {
        const auto& window = static_cast<const QWidget&>(*watched);
        if (const WId id = window.internalWinId(); id && connections_)
            TitleRequests::write(*connections_, static_cast<std::uint32_t>(id), window.windowTitle().toStdString());
    }
    return false;
}

} // namespace forms
