/*
 * Turns each message into the accessible name of a zero-sized widget, then makes that widget
 * appear.
 */
#include "announcer.h"

#include <QAccessibleWidget>

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::announce(const QString &message)
{
    setAccessibleName(message);
    // Without this a second message would show nothing anew, the widget being visible already.
    hide();
    show();
}

QAccessibleInterface *accessibleAnnouncer(QObject *object)
{
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
}
