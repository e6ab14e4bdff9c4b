#include "window_keepers.h"

#include <QEvent>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace
{

// The states a box is brought back from, and those a fixed-size window is
// taken out of.
constexpr Qt::WindowStates away = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
constexpr Qt::WindowStates stretched = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

BoxKeeper::BoxKeeper(QMessageBox *kept, QWidget *over) : box(kept), window(over)
{
    box->installEventFilter(this);
    window->installEventFilter(this);
}

bool BoxKeeper::takeLost()
{
    return std::exchange(lost, false);
}

bool BoxKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // The box's window handle says when it is minimised: on Wayland Qt reports
    // the state to it alone, not to the widget.
    if (watched == box && event->type() == QEvent::Show && !watching) {
        watching = true;
        box->windowHandle()->installEventFilter(this);
        connect(box->windowHandle(), &QWindow::windowStateChanged, this,
                [this](Qt::WindowState state) {
                    if (state & away)
                        bringBack();
                });
    }
    if (watched == window && event->type() == QEvent::WindowActivate)
        bringBack();
    // The box hidden here is no longer exposed either: only a box still shown
    // spends the once.
    if (watched == box->windowHandle() && event->type() == QEvent::Expose && box->isVisible() &&
        !box->windowHandle()->isExposed() && window->windowHandle()->isExposed() &&
        !std::exchange(unexposedOnce, true))
        bringBack();
    if (watched == window && event->type() == QEvent::WindowStateChange && window->isMinimized() &&
        box->isVisible())
        QMetaObject::invokeMethod(window, &QWidget::showNormal, Qt::QueuedConnection);
    return false;
}

void BoxKeeper::bringBack()
{
    if (!box->isVisible() || lost)
        return;
    lost = true;
    QMetaObject::invokeMethod(
        box,
        [this] {
            box->hide();
            // The widget may not know the state its window handle holds.
            box->setWindowState(box->windowState() & ~away);
            box->windowHandle()->setWindowStates(box->windowHandle()->windowStates() & ~away);
            if (window->isMinimized())
                window->showNormal();
        },
        Qt::QueuedConnection);
}

SizeKeeper::SizeKeeper(QWidget *kept) : QObject(kept), window(kept)
{
    window->installEventFilter(this);
}

bool SizeKeeper::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Show && !watching) {
        watching = true;
        connect(window->windowHandle(), &QWindow::windowStateChanged, this,
                [this](Qt::WindowState state) {
                    if (state & stretched) // asked for: the size may follow
                        window->windowHandle()->setMaximumSize(
                            QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
                });
    }
    if (event->type() == QEvent::WindowStateChange && (window->windowState() & stretched))
        QMetaObject::invokeMethod(
            window, [this] { window->setWindowState(window->windowState() & ~stretched); },
            Qt::QueuedConnection);
    const QSize fixed = window->maximumSize();
    if ((event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize) &&
        !(window->windowState() & stretched) && window->windowHandle() &&
        window->windowHandle()->maximumSize() != fixed && window->width() <= fixed.width() &&
        window->height() <= fixed.height())
        window->windowHandle()->setMaximumSize(fixed); // its own size again
    return false;
}
