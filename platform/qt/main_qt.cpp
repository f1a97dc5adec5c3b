// The process entry on Linux: brings Qt up without the user's arguments and starts the program.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "app/program.h"
#include "platform/qt/display_qt.h"

namespace {

QtMessageHandler previous_handler = nullptr;

// Qt aborts the process when it cannot bring its platform up; end it with the start-up failure
// code instead, saying why.
void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "kestavo: cannot start: %s\n", qPrintable(message));
        std::_Exit(kestavo::kStartupFailureExitCode);
    }
    if (previous_handler != nullptr) {
        previous_handler(type, context, message);
    }
}

// Where Qt's own translations are installed; Qt 6 renamed the call.
QString TranslationsFolder() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

}  // namespace

int main() {
    kestavo::qt::PreferX11();
    if (const std::string problem = kestavo::qt::DisplayProblem(); !problem.empty()) {
        std::fprintf(stderr, "kestavo: %s.\n", problem.c_str());
        return kestavo::kStartupFailureExitCode;
    }
    // Every size of the window is in plain pixels, never scaled for the display.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");

    // The program takes no command line; Qt gets none either, so none of its options apply.
    int argc = 1;
    char name[] = "kestavo";
    char* argv[] = {name, nullptr};
    previous_handler = qInstallMessageHandler(EndOnFatal);
    const QApplication application(argc, argv);
    qInstallMessageHandler(previous_handler);

    // Qt's own texts (the OK button) in the user's language, where Qt's translations are installed.
    QTranslator translator;
    if (translator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        TranslationsFolder())) {
        QApplication::installTranslator(&translator);
    }
    return kestavo::StartProgram();
}
