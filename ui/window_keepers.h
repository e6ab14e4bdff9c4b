#pragma once

// Keepers of what the window and the digit check's box look like against
// window managers and compositors that take them elsewhere. Each branch is
// there for a platform that needs it (docs/measurements.md has what each one
// did):
//
// BoxKeeper, the box in front of its blocked window:
// - the box minimised, maximised or made full screen (openbox's title-bar
//   menu, Qt's Wayland title bars; on Wayland only the box's window handle is
//   told of its state): hidden and shown again, unminimised;
// - the window activated while the box is up (mutter hides the box on Super+H
//   without telling the program, and activates the window when it comes back):
//   the box shown anew;
// - the box no longer exposed while its window still is (mutter's Super+H
//   just as the box maps, before the program has seen it active; Qt's Wayland
//   platform says so once the hidden box gets no frame callbacks): the box
//   shown anew, once per box;
// - the window minimised with the box up (openbox iconifies both, and may say
//   so after the box has come back): the window restored.
//
// SizeKeeper, the window at the size its layout fixes:
// - maximised or full screen, which Qt's Wayland title bars offer whatever the
//   flags (weston, mutter): the state undone once the compositor has applied
//   it;
// - until the compositor has given the window its own size back, the window
//   takes the compositor's size: weston (10 and 14) ends a program whose window
//   keeps another size than the one it was maximised to (a protocol error).
//   Qt 6.4 would hold the window to its maximum size, and Qt 6.8 shrinks it as
//   soon as that maximum is back.

#include <QObject>

class QMessageBox;
class QWidget;

// Keeps a box in front of its window while the window waits blocked behind
// it. A box taken away is hidden, so that exec() returns; the caller runs it
// again, and it maps afresh at its own size (on Wayland a new surface, as no
// request takes a minimised one back), with the window restored too. When the
// compositor has hidden the window with the box, which the program cannot
// see, the box shown anew stays hidden too, and comes back with the window.
class BoxKeeper : public QObject
{
public:
    BoxKeeper(QMessageBox *kept, QWidget *over);

    // Whether the box was hidden to be shown again since the last call.
    bool takeLost();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bringBack();

    QMessageBox *box;
    QWidget *window;
    bool watching = false;
    bool lost = false;
    bool unexposedOnce = false; // brought back once for not being exposed
};

// Keeps a window whose layout fixes its size from staying maximised or full
// screen; it lives as long as the window.
class SizeKeeper : public QObject
{
public:
    explicit SizeKeeper(QWidget *kept);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window;
    bool watching = false;
};
