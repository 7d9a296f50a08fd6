#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace dc::test {

// The controls of `window` (buttons, lists and grids, labels) that a screen reader or an
// automation tool would read without a name, or with the "&" of an accelerator in it, as
// "objectName: what it reads".
inline QStringList badlySpokenControls(QWidget& window)
{
    QStringList bad;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QAbstractItemView*>(widget) &&
            !qobject_cast<QLabel*>(widget))
            continue;
        // A grid's own headers and corner button are read as parts of the grid.
        if (widget->parentWidget() && qobject_cast<QAbstractItemView*>(widget->parentWidget()))
            continue;
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
        const QString name = spoken ? spoken->text(QAccessible::Name) : QString();
        if (name.trimmed().isEmpty() || name.contains(QLatin1Char('&')))
            bad << widget->objectName() + QStringLiteral(": ") + name;
    }
    return bad;
}

// What a screen reader reads for the child called `objectName`.
inline QString spokenName(QWidget& window, const QString& objectName)
{
    QWidget* widget = window.findChild<QWidget*>(objectName);
    QAccessibleInterface* spoken = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return spoken ? spoken->text(QAccessible::Name) : QString();
}

} // namespace dc::test
