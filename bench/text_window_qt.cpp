// A bare Qt window like bare_window_qt.cpp's, showing one line of Kestavo's Chinese texts in the
// application's font, as Kestavo's labels do: what any window with Chinese text costs, without
// Kestavo's own code.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kestavo"));
    window.setFixedSize(530, 237);
    QLabel text(
        QStringLiteral("点学号： 屏蔽学号： 学号范围（首） 学号范围（尾） 点击抽选 清空学号"),
        &window);
    text.move(48, 48);
    window.show();
    return QApplication::exec();
}
