#include "aim_formulas.h"
#include "form1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace
{

// Without a usable display Qt prints a platform-plugin trace and aborts. While
// the application starts, this says the same in one line and ends the run.
void startupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fputs("velarin：无法打开图形显示，请在桌面会话中启动"
                   "（需要 DISPLAY 或 WAYLAND_DISPLAY）。\n",
                   stderr);
        std::_Exit(EXIT_FAILURE);
    }
    if (QByteArrayView(context.category).startsWith("qt.qpa"))
        return; // the lines of that trace
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char *argv[])
{
    const QtMessageHandler standard = qInstallMessageHandler(startupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(standard);
    // Names the installed desktop entry, so that Wayland shows the program's icon.
    QApplication::setDesktopFileName(QStringLiteral("org.velarin.Velarin"));

    QLocale::setDefault(userNumberLocale());
    installChineseQtTexts();

    Form1 form;
    form.show();
    return app.exec();
}
