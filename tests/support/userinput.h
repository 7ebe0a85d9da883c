#pragma once
// What the user does to a window's controls, sent as the events that the widgets get from
// the mouse and the keyboard.
#include "skin/skinctrls.h"
#include "vcl/formframe.h"
#include "vcl/forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointF>
#include <QToolButton>
#include <string>

namespace tirl::test {

// The user's left click at `at` in the widget: the press and the release, as the mouse gives them.
inline void MouseClick(QWidget* w, QPointF at)
{
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

inline QToolButton* SideButton(TSeSkinEditButton* edit)
{
    return edit->Widget()->findChild<QToolButton*>();
}

// The user's toggle of a check box, as a click on it.
inline void Toggle(TSeSkinCheckBox* box)
{
    static_cast<QAbstractButton*>(box->Widget())->click();
}

// Types `text` into the edit as the user does: everything selected, then one key a character.
inline void TypeInto(TSeSkinEditButton* edit, const std::string& text)
{
    auto* line = edit->Widget()->findChild<QLineEdit*>();
    line->setFocus();
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(line, &selectAll);
    for (char c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
        QCoreApplication::sendEvent(line, &press);
    }
}

inline void PressKey(TForm* form, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(form->FrameWindow(), &press);
}

} // namespace tirl::test
