#pragma once

// The accessible interface of the window's number fields. It does what Qt's
// own interface for a QLineEdit does, through QLineEdit's public functions,
// on the text interface the fields share with the results (accessible_text.h),
// and answers some things differently: the text at, before and after an
// offset (Qt's never returns for the word at the end of a field), the run of
// text attributes (Qt's is empty, so Orca reads "1520" as "152"), a
// character's box (Qt's measures the text before it on every call), and an
// edit or selection outside the text, which changes nothing or is clamped.

class QAccessibleInterface;
class QLineEdit;

// For the window's accessibility factory: an interface for a QLineEdit that
// shows its text, else none (Qt's own then serves).
QAccessibleInterface *accessibleField(QLineEdit *field);
