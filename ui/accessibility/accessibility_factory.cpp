#include "accessibility_factory.h"

#include "accessible_field.h"
#include "accessible_label.h"
#include "announcer.h"
#include "form1.h"
#include "result_accessible.h"
#include "result_label.h"
#include "window_controls.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace
{

// Qt asks with each class name of an object's type in turn, most derived
// first; the object's own type answers at the first.
QAccessibleInterface *accessibleControl(const QString &, QObject *object)
{
    // A frame, as screen readers expect of a top-level window: Qt exposes a
    // plain QWidget as a filler, which Orca does not review.
    if (auto *window = qobject_cast<Form1 *>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    if (auto *group = qobject_cast<OptionGroup *>(object))
        return new QAccessibleWidget(group, QAccessible::Grouping);
    if (auto *result = qobject_cast<ResultLabel *>(object))
        return accessibleResultLabel(result);
    if (auto *status = qobject_cast<StatusLine *>(object))
        return accessibleLabel(status, QAccessible::StatusBar);
    // The window's own labels are read as text, as its results are, so that
    // say-all reads each caption and unit with its value.
    if (auto *label = qobject_cast<CaptionLabel *>(object))
        return accessibleLabel(label);
    if (auto *announcer = qobject_cast<Announcer *>(object))
        return accessibleAnnouncer(announcer);
    if (auto *field = qobject_cast<QLineEdit *>(object))
        return accessibleField(field);
    return nullptr;
}

} // namespace

void installAccessibilityFactory()
{
    static const bool installed = (QAccessible::installFactory(accessibleControl), true);
    Q_UNUSED(installed);
}
