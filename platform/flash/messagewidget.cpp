/*
 * Turns Qt mouse and keyboard events into Windows-style window messages and hands each one to the
 * subclass's Send. For mouse events, the held buttons and Shift/Control go into wParam and the
 * point goes into lParam through MAKELPARAM. For key events, the Qt key becomes a virtual-key
 * code, and lParam gets a repeat count of 1, the scan code's low byte in bits 16-23, and the
 * repeat and release bits. Keys that have no code, or that come with Alt, go on to QWidget's own
 * handling.
 */
#include "flash/messagewidget.h"

#include "flash/messageparams.h"
#include "vcl/messages.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tirl::flash {

namespace {

std::uintptr_t MouseKeys(const QMouseEvent* e)
{
    std::uintptr_t k = 0;
    // buttons() is the set held after the event, so a release no longer carries the bit of the
    // button it releases.
    if (e->buttons() & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        k |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

// The Windows virtual-key code of a Qt key, or 0 for keys the player has no use for.
unsigned VirtualKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return unsigned('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return unsigned('A' + (key - Qt::Key_A));
    switch (key) {
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        // Semicolon and colon are one key, so both give the code that Player::SlotForKey takes for
        // slot 19.
        return 0xBA; // VK_OEM_1
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return unsigned(0x70 + (key - Qt::Key_F1));
    return 0;
}

} // namespace

MessageWidget::MessageWidget()
{
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers moves with no button held, so hovering also goes out as
    // WM_MOUSEMOVE.
    setMouseTracking(true);
}

void MessageWidget::mousePressEvent(QMouseEvent* e)
{
    Mouse(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN);
}
void MessageWidget::mouseReleaseEvent(QMouseEvent* e)
{
    Mouse(e, WM_LBUTTONUP, WM_RBUTTONUP);
}
void MessageWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    Mouse(e, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK);
}
void MessageWidget::mouseMoveEvent(QMouseEvent* e)
{
    QPoint pt = e->position().toPoint();
    Send(WM_MOUSEMOVE, MouseKeys(e), MAKELPARAM(pt.x(), pt.y()));
}

// Alt combinations are system keys (Alt+F4 and the like): they belong to the window.
unsigned MessageWidget::KeyOf(const QKeyEvent* e)
{
    return (e->modifiers() & Qt::AltModifier) ? 0 : VirtualKey(e->key());
}

void MessageWidget::keyPressEvent(QKeyEvent* e)
{
    unsigned vk = KeyOf(e);
    if (!vk) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Bit 0 is the repeat count of 1. A scan code of 0x11E keeps only 0x1E, which lands in bits
    // 16-23.
    std::intptr_t l = 1 | (std::intptr_t(e->nativeScanCode() & 0xFF) << 16);
    if (e->isAutoRepeat())
        l |= kKeyWasDown;
    Send(WM_KEYDOWN, vk, l);
}
void MessageWidget::keyReleaseEvent(QKeyEvent* e)
{
    unsigned vk = KeyOf(e);
    // Held keys repeat as key downs only, as on Windows.
    if (!vk || e->isAutoRepeat()) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    // A key up always carries both the previous-state bit and the release bit.
    Send(WM_KEYUP, vk, 1 | (std::intptr_t(e->nativeScanCode() & 0xFF) << 16) | kKeyWasDown | kKeyReleased);
}

void MessageWidget::Mouse(QMouseEvent* e, unsigned left, unsigned right)
{
    QPoint pt = e->position().toPoint();
    // Middle and other buttons give msg 0 and send nothing, though the middle button still shows
    // in the wParam of moves.
    unsigned msg = e->button() == Qt::LeftButton ? left : e->button() == Qt::RightButton ? right : 0;
    if (msg)
        Send(msg, MouseKeys(e), MAKELPARAM(pt.x(), pt.y()));
}

} // namespace tirl::flash
