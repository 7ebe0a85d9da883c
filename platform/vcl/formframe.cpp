/*
 * Builds the frameless top-level window behind a TForm: a styled title bar with icon, caption and
 * three tool buttons sits above a client widget that holds the form's controls. Button clicks,
 * Alt+F4, Enter and desktop close requests go through Dispatch into the form's Minimize, Close or
 * a button's Click, so a failing handler shows an error instead of escaping the Qt event loop.
 * Move and resize events copy the window's geometry back into the form's bounds_. Dragging on the
 * title bar moves the window through TForm::SetBounds.
 */
#include "vcl/formframe.h"

#include "vcl/dispatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QVariant>
#include <algorithm>

// The frame starts without a parent; the form's constructor reparents it under an owner form. This
// constructor only stores the form pointer, so a partly built form is enough here.
TFormFrame::TFormFrame(TForm* form) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), form_(form)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName("skinFrame");
    title_ = new QWidget(this);
    title_->setObjectName("skinTitleBar");
    title_->setAttribute(Qt::WA_StyledBackground, true);
    caption_ = new QLabel(title_);
    caption_->setObjectName("skinCaption");
    icon_ = new QLabel(title_);
    icon_->setObjectName("skinWindowIcon");
    icon_->setFixedSize(16, 16);
    // NoFocus keeps the keyboard focus on the form's own controls when a title button is clicked.
    auto makeButton = [this](const char* name, const char* text, const QString& tip) {
        auto* b = new QToolButton(title_);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        return b;
    };
    minimize_ = makeButton("skinMinimizeButton", "\u2013", "Minimize");
    tray_ = makeButton("skinTrayButton", "\u25BE", "Minimize to tray");
    close_ = makeButton("skinCloseButton", "\u2715", "Close");
    auto* row = new QHBoxLayout(title_);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(2);
    row->addWidget(icon_);
    row->addWidget(caption_, 1);
    row->addWidget(minimize_);
    row->addWidget(tray_);
    row->addWidget(close_);
    client_ = new QWidget(this);
    client_->setObjectName("skinClient");
    // Filtering both title bar and caption lets a press on either start a window drag in
    // eventFilter.
    title_->installEventFilter(this);
    caption_->installEventFilter(this);

    connect(close_, &QToolButton::clicked, this, [this] { RequestClose(); });
    connect(minimize_, &QToolButton::clicked, this,
            [this] { tirl::vcl::Dispatch([this] { form_->Minimize(); }); });
    // With no onTrayButton set, the tray button behaves exactly like the minimize button.
    connect(tray_, &QToolButton::clicked, this, [this] {
        if (onTrayButton)
            tirl::vcl::Dispatch(onTrayButton);
        else
            tirl::vcl::Dispatch([this] { form_->Minimize(); });
    });
    // style_ still holds TFrameStyle's defaults here, which match a new form's frameStyle_.
    ApplyStyle(style_);
}

void TFormFrame::ApplyStyle(const TFrameStyle& s)
{
    style_ = s;
    close_->setVisible(s.closeButton);
    minimize_->setVisible(s.minimizeButton);
    tray_->setVisible(s.trayButton);
    icon_->setVisible(s.windowMenuIcon);
    icon_->setPixmap(windowIcon().pixmap(16, 16));
    setProperty("toolWindow", s.toolWindow);
    // Unpolishing and polishing makes the style re-evaluate the changed toolWindow property.
    style()->unpolish(this);
    style()->polish(this);
    Layout();
}

void TFormFrame::SetCaption(const QString& text)
{
    caption_->setText(text);
    setWindowTitle(text);
}

void TFormFrame::Layout()
{
    // Example: border 4, title 26 and a 300x200 frame give a title bar at 4,4 of 292x26 and a
    // client at 4,30 of 292x166; max(0, ...) keeps very small frames from producing negative
    // sizes.
    const int b = style_.border;
    title_->setGeometry(b, b, std::max(0, width() - 2 * b), style_.titleHeight);
    client_->setGeometry(b, b + style_.titleHeight, std::max(0, width() - 2 * b),
                         std::max(0, height() - 2 * b - style_.titleHeight));
}

void TFormFrame::RequestClose()
{
    tirl::vcl::Dispatch([this] { form_->Close(); });
}

void TFormFrame::closeEvent(QCloseEvent* e)
{
    // The form hides itself when its close goes through; a close that fails keeps it.
    e->ignore();
    RequestClose();
}

void TFormFrame::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) {
        RequestClose();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter presses the focused button, else the default button.
        QWidget* f = QApplication::focusWidget();
        // The tirlButton property marks a widget that belongs to a button control, and tirlControl
        // carries that control's pointer.
        if (f && isAncestorOf(f) && f->property("tirlButton").toBool()) {
            auto* c = static_cast<TControl*>(f->property("tirlControl").value<void*>());
            if (c) {
                tirl::vcl::Dispatch([c] { c->Click(); });
                return;
            }
        }
        // The default button is pressed only while it is enabled and visible; otherwise the key
        // falls through to QWidget.
        if (form_->DefaultButton && form_->DefaultButton->Enabled() && form_->DefaultButton->Visible()) {
            TWinControl* d = form_->DefaultButton;
            tirl::vcl::Dispatch([d] { d->Click(); });
            return;
        }
    }
    if (e->key() == Qt::Key_Escape)
        return; // no button is a cancel button
    QWidget::keyPressEvent(e);
}

bool TFormFrame::event(QEvent* e)
{
    // Window activation tells the application which form now holds the focus.
    if (e->type() == QEvent::WindowActivate && Application)
        Application->FocusEntered(form_);
    return QWidget::event(e);
}

void TFormFrame::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    // Only a visible, non-minimized window records its place; width and height stay the form's
    // own.
    if (isVisible() && !isMinimized())
        form_->bounds_ = Bounds(x(), y(), form_->Width(), form_->Height());
}

void TFormFrame::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Layout();
    // Resizes made through TForm::SetBounds already match the form's size and are skipped; only
    // outside resizes are copied back and realigned.
    if (width() != form_->Width() || height() != form_->Height()) {
        if (isVisible() && !isMinimized()) {
            form_->bounds_ = Bounds(form_->Left(), form_->Top(), width(), height());
            form_->Realign();
        }
    }
}

bool TFormFrame::eventFilter(QObject* o, QEvent* e)
{
    if (o == title_ || o == caption_) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton) {
                dragging_ = true;
                // The press point relative to the window's top-left, so the same point stays under
                // the cursor while moving.
                dragOffset_ = m->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
        } else if (e->type() == QEvent::MouseMove && dragging_) {
            auto* m = static_cast<QMouseEvent*>(e);
            QPoint p = m->globalPosition().toPoint() - dragOffset_;
            // Moving through SetBounds keeps a dragged window on its screen like any other move.
            form_->SetBounds(p.x(), p.y(), form_->Width(), form_->Height());
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease && dragging_) {
            dragging_ = false;
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
