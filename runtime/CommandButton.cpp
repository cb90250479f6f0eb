#include "CommandButton.h"

#include "internal/FontCatalog.h"
#include "internal/PostIfAlive.h"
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
    postIfAlive(*this, [](CommandButton& button) {
        if (button.onClick)
            button.onClick();
    });
}

} // namespace forms
