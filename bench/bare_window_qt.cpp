// The smallest Qt 6 Widgets program with a window like Kestavo's: same title and size, no
// controls. The figures measure the Linux program against it.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kestavo"));
    window.setFixedSize(530, 237);
    window.show();
    return QApplication::exec();
}
