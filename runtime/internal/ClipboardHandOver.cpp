#include "internal/ClipboardHandOver.h"

#include "internal/x11/ClipboardManagerRequests.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

namespace forms {

void ClipboardHandOver::beforeLeaving(XConnections* connections)
{
    if (!ClipboardManagerRequests::available(connections) || !QGuiApplication::clipboard()->ownsClipboard())
        return;
    // The toolkit's loop runs while the manager takes the copy: it answers
    // the manager's requests for the clipboard's contents.
    QEventLoop loop;
    ClipboardManagerRequests request(*connections);
    if (!request.ask([&loop] { loop.quit(); }))
        return;
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    if (!request.answered())
        loop.exec();
}

} // namespace forms
