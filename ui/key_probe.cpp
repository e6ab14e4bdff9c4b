#include "key_probe.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <limits>

// A field that lets the window try a key on it without showing it.
class KeyProbe::Field : public QLineEdit
{
public:
    using QLineEdit::keyPressEvent;
};

namespace
{

// The probe's accessible interface: never valid, so that Qt gives none of the
// probe's events to a screen reader.
class SilentAccessible : public QAccessibleWidget
{
public:
    explicit SilentAccessible(QWidget *widget) : QAccessibleWidget(widget) {}
    bool isValid() const override { return false; }
};

// Keys that edit through the clipboard or the undo history: they never type,
// and a probe trying them would write or read the clipboard itself.
bool isEditingShortcut(const QKeyEvent *key)
{
    for (const QKeySequence::StandardKey shortcut :
         {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::SelectAll})
        if (key->matches(shortcut))
            return true;
    return false;
}

} // namespace

KeyProbe::KeyProbe() = default;
KeyProbe::~KeyProbe() = default;

QString KeyProbe::typedText(const QLineEdit *field, const QKeyEvent *key)
{
    if (key->text().isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
        isEditingShortcut(key))
        return {};
    const QString text = field->text();
    const bool selected = field->hasSelectedText();
    const qsizetype start = selected ? field->selectionStart() : field->cursorPosition();
    const qsizetype length = selected ? field->selectedText().size() : 0;
    constexpr qsizetype context = 8;
    const qsizetype from = std::max<qsizetype>(0, start - context);
    const qsizetype to = std::min(text.size(), start + length + context);
    // A long selection keeps its ends: a key replaces it whole either way.
    const QString selection =
        length <= 2 * context
            ? text.mid(start, length)
            : text.mid(start, context) + text.mid(start + length - context, context);
    const QString before = text.mid(from, start - from);
    const QString after = text.mid(start + length, to - start - length);

    if (!probe) {
        probe = std::make_unique<Field>();
        QAccessible::registerAccessibleInterface(new SilentAccessible(probe.get()));
        probe->setMaxLength(std::numeric_limits<int>::max()); // as the fields
    }
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                   key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                   key->isAutoRepeat(), key->count());
    probe->setText(before + selection + after);
    if (selected)
        probe->setSelection(int(before.size()), int(selection.size()));
    else
        probe->setCursorPosition(int(before.size()));
    probe->keyPressEvent(&copy);
    return probe->text() == before + key->text() + after ? key->text() : QString();
}
