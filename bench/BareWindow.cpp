// The least a toolkit program shows: one window over the screen with a text
// box in it, and nothing else. The benchmark runs it beside the saver, on
// an X server of its own, as the reference for the saver's private memory:
// what the saver keeps above it is the saver's own.
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLineEdit(QStringLiteral("The quick brown fox jumps over the lazy dog"), &window);
    layout->addWidget(text);
    window.showFullScreen();
    return app.exec();
}
