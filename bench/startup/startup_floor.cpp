// The floor of the launch benchmark: the least a Qt Widgets program does to
// show one window with a label, a button and a list. It prints the moment
// of its first frame, found as the application finds its own, and ends.

#include "FrameClock.h"

#include "kit/FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A label")));
    layout->addWidget(new QPushButton(QStringLiteral("A button")));
    auto *list = new QListWidget;
    list->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    layout->addWidget(list);
    window.resize(1100, 780);
    window.show();
    corvane::kit::afterFirstFrame(&window, [] {
        corvane::bench::printMoment("frame");
        std::_Exit(0);
    });
    return application.exec();
}
