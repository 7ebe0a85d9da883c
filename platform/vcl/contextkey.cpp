#include "vcl/contextkey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWindow>

namespace tirl::vcl {
namespace {

class ContextKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !o->isWindowType())
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_F10 || (k->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        // The window hands a keyboard request to its focused control, at the control's own
        // place for it (a list's current row), exactly as it does for the Menu key. The key
        // has no other meaning, so it goes no further.
        if (!k->isAutoRepeat()) {
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint(), k->modifiers());
            QCoreApplication::sendEvent(o, &request);
        }
        return true;
    }
};

} // namespace

void WatchContextKey()
{
    static ContextKeyFilter* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new ContextKeyFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace tirl::vcl
