#pragma once

// The accessible interface of the window's own labels: the captions, the
// units, the status line and the notices. Each is read as text, through the
// text interface the fields and results share (accessible_text.h), so that a
// screen reader's say-all, which reads only objects with text, reads each
// result between its caption and its unit, as the window shows them. Each
// character's box is where the label draws it, on whichever of its wrapped
// lines; the name is the label's text, as Qt's own interface gives it, and a
// caption still labels its result.

class QLabel;

#include <QAccessible>

// For the window's accessibility factory: the interface of a label that shows
// a plain text, in the role it has for screen readers.
QAccessibleInterface *accessibleLabel(QLabel *label,
                                      QAccessible::Role role = QAccessible::StaticText);
