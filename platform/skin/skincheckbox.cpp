/*
 * Backs the skinned check box with a Qt check box. The checked state lives only in that widget,
 * and the caption and the font colour are pushed into it. A user click is routed through the event
 * dispatch to OnClick.
 */
#include "skin/skincheckbox.h"

#include "vcl/qtconvert.h"

#include <QCheckBox>

namespace {

class CheckBoxWidget : public QCheckBox
{
};

} // namespace

TSeSkinCheckBox::TSeSkinCheckBox(TComponent* AOwner) : TWinControl(AOwner, new CheckBoxWidget)
{
    SetSkinObject("CheckBox");
    // Only the user's toggle emits clicked; setChecked by code does not.
    QObject::connect(static_cast<QCheckBox*>(Widget()), &QAbstractButton::clicked, Widget(),
                     [this] { tirl::vcl::UserClick(this); });
}

bool TSeSkinCheckBox::Checked() const
{
    return static_cast<QCheckBox*>(Widget())->isChecked();
}

void TSeSkinCheckBox::SetChecked(bool v)
{
    static_cast<QCheckBox*>(Widget())->setChecked(v);
}

void TSeSkinCheckBox::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    // TControl keeps its own copy of the caption; the widget is then given the same text to show.
    static_cast<QCheckBox*>(Widget())->setText(QString::fromStdString(c));
}

void TSeSkinCheckBox::SetFont(const TFont& f)
{
    TControl::SetFont(f);
    QPalette pal = Widget()->palette();
    // Only the text colour is carried over; ToQColor converts the stored colour value.
    pal.setColor(QPalette::WindowText, tirl::vcl::ToQColor(f.Color));
    Widget()->setPalette(pal);
}
