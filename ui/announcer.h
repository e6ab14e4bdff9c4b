#pragma once

// Tells screen readers what a press of the calculate button gave. Qt 6.4 has
// no announcement call (QAccessibleAnnouncementEvent comes with Qt 6.8): this
// invisible widget has the notification role and is shown anew, with the
// message as its name, for each announcement, which screen readers such as
// Orca 43 speak as a notification. Qt 6.8 builds take the same way.

#include <QWidget>

class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent = nullptr);

    void announce(const QString &message);
};

// The accessible interface of an Announcer, for the window's accessibility factory.
class QAccessibleInterface;
QAccessibleInterface *accessibleAnnouncer(QObject *object);
