#pragma once

// The accessible interface of a result label: read as text, through the text
// interface the fields and labels share (accessible_text.h). The name is the
// result with its unit (70 厘米, or 无结果) and the description the unit, both
// set on the label; the value is the result, whole though the label may show
// it in fewer digits. The caption reaches screen readers as the label whose
// buddy this is (AT-SPI's labelled-by).

class QAccessibleInterface;
class ResultLabel;

// For the window's accessibility factory.
QAccessibleInterface *accessibleResultLabel(ResultLabel *label);
