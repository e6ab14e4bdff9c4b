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
    setAccessibleName(message); // the last announcement, for a look with an accessibility tool
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The window makes the announcement; this widget stays hidden.
    QAccessibleAnnouncementEvent event(window(), message);
    QAccessible::updateAccessibility(&event);
#else
    hide();
    show();
#endif
}

QAccessibleInterface *accessibleAnnouncer(Announcer *announcer)
{
    return new QAccessibleWidget(announcer, QAccessible::Notification);
}
