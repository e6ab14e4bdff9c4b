#pragma once

// What the window's tests share: the window opened anew for each test, its
// controls found by name and driven as a person would (keys typed into the
// fields, clicks on the options and the button), and message boxes closed as
// they open, noted by the test that expects them and failing the one that
// does not.

#include "form1.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

// Closes every message box that opens while it lives, noting what it showed
// and what the watched field held at that moment.
class MessageBoxWatcher : public QObject
{
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        qsizetype buttons;
        QString buttonText;
        QString described; // the box's accessible description, which Orca speaks
        QString fieldText; // the field's text while the box was open
        Qt::WindowFlags flags;
        QSize minimumSize, maximumSize;
        QWidget *parent;
    };

    explicit MessageBoxWatcher(const QLineEdit *watched = nullptr);
    ~MessageBoxWatcher() override;

    QList<Seen> seen;

    // How many watchers live: with none, a box that opens is one no test expected.
    static inline int watching = 0;

private:
    void closeOpenBox();

    const QLineEdit *field;
    QTimer timer;
};

inline const QString missingData = QStringLiteral("请输入数据");

// Closes a message box that opens while no MessageBoxWatcher lives, so that a
// digit wrongly warned about fails its test at once instead of blocking it.
class StrayBoxCloser : public QObject
{
public:
    StrayBoxCloser();

    QStringList closed; // the texts of the boxes closed

private:
    QTimer timer;
};

// The base of a test class of the window. Its initTestCase, init and cleanup
// call setUpTestCase, openWindow and closeWindow.
class WindowTest : public QObject
{
protected:
    // The locale and Qt's texts in Chinese, as the program sets them.
    static void setUpTestCase();
    // A new window, shown and active, and a closer of boxes no test expects.
    void openWindow();
    // The window closed; the test fails if a box no test expected opened.
    void closeWindow();

    template <typename T> T *control(const char *name)
    {
        T *found = form->findChild<T *>(QLatin1StringView(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLineEdit *field(const char *name) { return control<QLineEdit>(name); }
    // What a label shows; a result label's may be the result in fewer digits.
    QString caption(const char *name);
    void press();
    // A click on the option's circle: the option is wider than its caption,
    // and a click beside the caption (as at its middle in some fonts) misses.
    void choose(const char *option);
    // Typing through the keyboard, digits only, so no message box opens.
    void type(const char *name, const QString &digits);

    std::unique_ptr<Form1> form;
    std::unique_ptr<StrayBoxCloser> strayBoxes;
};
