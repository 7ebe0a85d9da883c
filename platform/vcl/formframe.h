#pragma once
// The layer's top-level window behind a TForm (layer-internal: includes Qt).
#include "vcl/forms.h"

#include <QLabel>
#include <QPoint>
#include <QToolButton>
#include <QWidget>
#include <functional>

class TFormFrame : public QWidget
{
public:
    explicit TFormFrame(TForm* form);

    TForm* Form() const { return form_; }
    QWidget* Client() const { return client_; }
    QWidget* TitleBar() const { return title_; }
    QToolButton* CloseButton() const { return close_; }
    QToolButton* MinimizeButton() const { return minimize_; }
    QToolButton* TrayButton() const { return tray_; }
    void ApplyStyle(const TFrameStyle& s);
    void SetCaption(const QString& text);

    // What the tray button does; the skinned frame sets it.
    std::function<void()> onTrayButton;
    // Desktop close requests and Alt+F4 run the form's close; an error keeps the window.
    void RequestClose();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Layout();
    TForm* form_;
    QWidget* title_;
    QLabel* caption_;
    QLabel* icon_;
    QToolButton* minimize_;
    QToolButton* tray_;
    QToolButton* close_;
    QWidget* client_;
    TFrameStyle style_;
    bool dragging_ = false;
    QPoint dragOffset_;
};
