#pragma once

// What screen readers get of the window: for each of its kinds of control the
// accessible interface, chosen by the control's type, where Qt's own does not
// serve. Installed once, by the first window.

void installAccessibilityFactory();
