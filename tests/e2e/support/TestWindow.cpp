// A window that a desktop's user opens while the show runs, as a chat
// window or a dialog pops up: a plain area of one colour, on whichever
// window system the environment names. It says on standard error, a line
// each, when it was first painted, when it took the keyboard, and every key
// and button it got, so that a test knows what reached it.
//
//   kazami_test_window RRGGBB WIDTHxHEIGHT
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

class ReportingWindow : public QWidget {
public:
    explicit ReportingWindow(QColor colour)
        : colour_(colour)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), colour_);
        if (!painted_)
            report("painted");
        painted_ = true;
    }
    void focusInEvent(QFocusEvent*) override { report("focused"); }
    void keyPressEvent(QKeyEvent* event) override { report("key " + std::to_string(event->key())); }
    void mousePressEvent(QMouseEvent*) override { report("button"); }

private:
    static void report(const std::string& what)
    {
        std::fprintf(stderr, "%s\n", what.c_str());
        std::fflush(stderr);
    }

    QColor colour_;
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QColor colour(arguments.value(1, "FF8000").prepend('#'));
    const QStringList size = arguments.value(2, "320x240").split('x');
    ReportingWindow window(colour.isValid() ? colour : QColor(Qt::red));
    window.setWindowTitle("kazami test window");
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    window.show();
    return QApplication::exec();
}
