#pragma once
// A widget whose mouse and keyboard input becomes window messages (layer-internal), with
// their parameters packed as Windows packs them.
#include <QWidget>
#include <cstdint>

class QKeyEvent;
class QMouseEvent;

namespace tirl::flash {

class MessageWidget : public QWidget
{
public:
    MessageWidget();

protected:
    // Where every message of the widget's input goes.
    virtual void Send(unsigned msg, std::uintptr_t w, std::intptr_t l) = 0;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    static unsigned KeyOf(const QKeyEvent* e);
    void Mouse(QMouseEvent* e, unsigned left, unsigned right);
};

} // namespace tirl::flash
