#include "CommandButton.h"

#include "Application.h"
#include "internal/FontCatalog.h"
#include "internal/widgets/ButtonWidget.h"

namespace forms {

CommandButton::CommandButton(Control& container, std::string name)
    : Control(&container, std::move(name))
{
    auto* button = new ButtonWidget();
    attach(button);
    QObject::connect(button, &QPushButton::clicked, button, [this] { click(); });
}

void CommandButton::setCaption(const std::string& caption)
{
    caption_ = caption;
    static_cast<ButtonWidget*>(nativeWidget())->setText(QString::fromStdString(caption));
    report(Property::Caption, 0, caption);
}

void CommandButton::setFont(const Font& font)
{
    font_ = font;
    nativeWidget()->setFont(FontCatalog::toQFont(font));
}

bool CommandButton::hasFocus() const { return nativeWidget()->hasFocus(); }

void CommandButton::click()
{
    auto alive = lifeToken();
    Application::current().post([this, alive] {
        if (!alive.expired() && acceptsEvents() && onClick)
            onClick();
    });
}

} // namespace forms
