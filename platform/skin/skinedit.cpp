/*
 * Builds the skinned edits from a frame widget holding a borderless line edit and, for the button
 * variant, a tool button docked at its right end. The frame carries the skin object and hands
 * focus to the line edit, while the text and its colour live on the line edit. A click on the side
 * button reaches OnButtonClick through the event dispatch.
 */
#include "skin/skinedit.h"

#include "vcl/qtconvert.h"

#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace {

// The edits: a frame that holds the text field and, for the edit with a side button, the
// button at its right end. The frame takes the skin; the field fills the rest.
class EditFrame : public QWidget
{
public:
    explicit EditFrame(bool withButton)
    {
        setAttribute(Qt::WA_StyledBackground, true);
        edit = new QLineEdit(this);
        edit->setFrame(false);
        setFocusProxy(edit);
        // Tab focus lands on the frame and is forwarded to the line edit. The side button never
        // takes focus, so tabbing skips it.
        setFocusPolicy(Qt::StrongFocus);
        if (withButton) {
            button = new QToolButton(this);
            button->setObjectName("skinEditButton");
            button->setFocusPolicy(Qt::NoFocus);
            button->setIcon(QIcon(QPixmap::fromImage(DotsImage())));
        }
    }

    QLineEdit* edit;
    QToolButton* button = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // The field fills the frame less the button's width, and the button sits flush right at
        // full height. E.g. a 100-wide frame gives a 79-wide field and a button at x 79. Sizes
        // never go below zero.
        const int bw = button ? TSeSkinEditButton::kButtonWidth : 0;
        edit->setGeometry(0, 0, std::max(0, width() - bw), height());
        if (button)
            button->setGeometry(std::max(0, width() - bw), 0, bw, height());
    }

private:
    // The side button has no caption; three dots show that it opens something.
    static QImage DotsImage()
    {
        // An 11-by-3 transparent image with three two-pixel black dots on its middle row, at
        // columns 0–1, 4–5 and 8–9.
        QImage img(11, 3, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        for (int x : {1, 5, 9}) {
            img.setPixelColor(x - 1, 1, Qt::black);
            img.setPixelColor(x, 1, Qt::black);
        }
        return img;
    }
};

} // namespace

TSeSkinEdit::TSeSkinEdit(TComponent* AOwner)
    : TWinControl(AOwner, new EditFrame(false)), edit_(static_cast<EditFrame*>(Widget())->edit)
{
    SetSkinObject("Edit");
}

TSeSkinEdit::TSeSkinEdit(TComponent* AOwner, ButtonTag)
    : TWinControl(AOwner, new EditFrame(true)), edit_(static_cast<EditFrame*>(Widget())->edit)
{
    SetSkinObject("Edit");
}

WideString TSeSkinEdit::Text() const
{
    return edit_->text().toStdU16String();
}

void TSeSkinEdit::SetText(const WideString& text)
{
    edit_->setText(QString::fromStdU16String(text));
}

void TSeSkinEdit::SetFont(const TFont& f)
{
    TControl::SetFont(f);
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, tirl::vcl::ToQColor(f.Color));
    edit_->setPalette(pal);
}

TSeSkinEditButton::TSeSkinEditButton(TComponent* AOwner) : TSeSkinEdit(AOwner, ButtonTag{})
{
    QToolButton* button = static_cast<EditFrame*>(Widget())->button;
    QObject::connect(button, &QToolButton::clicked, button,
                     [this] { tirl::vcl::Dispatch([this] { ButtonClick(); }); });
}

void TSeSkinEditButton::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}
