#pragma once

// The accessible interface of the window's number fields. It does what Qt's
// own interface for a QLineEdit does, through QLineEdit's public functions,
// and answers two things differently: the text at, before and after an
// offset (Qt's never returns for the word at the end of a field), and the run
// of text attributes (Qt's is empty, so Orca reads "1520" as "152").

class QAccessibleInterface;
class QObject;

// For the window's accessibility factory: an interface for a QLineEdit that
// shows its text, else none (Qt's own then serves).
QAccessibleInterface *accessibleField(QObject *object);
