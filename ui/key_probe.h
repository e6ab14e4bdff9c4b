#pragma once

// Tells what a key would type into a number field, so that the digit check
// warns of exactly the characters the field would take. A key's text alone
// does not tell: Alt+A and Super+A type "a", Ctrl+Alt+@ (AltGr) types "@",
// while Ctrl+A selects, Delete carries "\x7f" and deletes, Tab moves the
// focus. So a field that is never shown tries the key on the text around the
// cursor and selection, and the answer is the field's own, at a cost that does
// not grow with the field's text. The probe leaves no trace: the editing
// shortcuts never reach it (they would write or read the clipboard), and its
// accessibility events reach no screen reader (they would come from a field in
// no window).

#include <QString>

#include <memory>

class QKeyEvent;
class QLineEdit;

class KeyProbe
{
public:
    KeyProbe();
    ~KeyProbe();

    // The key's text when the field would put exactly that text in at its
    // cursor, else nothing. The probe field is made at the first key tried.
    QString typedText(const QLineEdit *field, const QKeyEvent *key);

private:
    class Field;
    std::unique_ptr<Field> probe;
};
