#pragma once

// Tells screen readers what a press of the calculate button or a choice of
// method gave. From Qt 6.8 on, the window sends it as an announcement
// (QAccessibleAnnouncementEvent), which Orca 48 speaks. Qt 6.4 has no such
// event: there this invisible widget has the notification role and is shown
// anew, with the message as its name, for each announcement, which Orca 43
// speaks as a notification. Either way its accessible name holds the last one.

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
QAccessibleInterface *accessibleAnnouncer(Announcer *announcer);
