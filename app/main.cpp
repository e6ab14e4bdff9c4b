#include "aim_formulas.h"
#include "form1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace
{

// The first line of Qt's platform-plugin trace, the reason the others follow from.
QByteArray firstPlatformReason;

// Without a usable display Qt prints a platform-plugin trace and aborts. While
// the application starts, this says in one line which display could not be
// opened and Qt's first reason, and ends the run.
void startupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        const QByteArray reason =
            firstPlatformReason.isEmpty() ? message.toLocal8Bit() : firstPlatformReason;
#ifdef Q_OS_WIN
        // A Windows program started from the desktop has no console to write to.
        const QString text =
            QStringLiteral("velarin：无法打开图形显示（%1）。").arg(QString::fromLocal8Bit(reason));
        MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"Velarin",
                    MB_OK | MB_ICONERROR);
#else
        QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            display = qgetenv("WAYLAND_DISPLAY");
        if (display.isEmpty())
            std::fprintf(stderr,
                         "velarin：无法打开图形显示（%s），请在桌面会话中启动"
                         "（需要 DISPLAY 或 WAYLAND_DISPLAY）。\n",
                         reason.constData());
        else
            std::fprintf(stderr, "velarin：无法打开图形显示 %s（%s），请在桌面会话中启动。\n",
                         display.constData(), reason.constData());
#endif
        std::_Exit(EXIT_FAILURE);
    }
    if (QByteArrayView(context.category).startsWith("qt.qpa")) {
        if (firstPlatformReason.isEmpty())
            firstPlatformReason = message.toLocal8Bit();
        return; // the lines of that trace
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char *argv[])
{
    const QtMessageHandler standard = qInstallMessageHandler(startupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(standard);
#ifndef Q_OS_WIN
    // Names the installed desktop entry, so that Wayland shows the program's icon.
    QApplication::setDesktopFileName(QStringLiteral(VELARIN_APP_ID));
#endif

    QLocale::setDefault(userNumberLocale());
    installChineseQtTexts();

    Form1 form;
    form.show();
    const int status = app.exec();
    // Qt 6.4's Wayland platform may never finish its own teardown: stopping its
    // two event threads right after the last events were read can leave one
    // waiting for the other's read for good (docs/measurements.md). The program
    // keeps nothing, and the compositor frees whatever the connection held, so
    // on Wayland it ends here (and a sanitizer build looks for leaks only on
    // the other platforms, since Qt's objects are still alive here).
    if (QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
