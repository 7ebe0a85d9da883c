#include "skin/skinmessage.h"

#include "vcl/forms.h"
#include "vcl/modal.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace {
// A message box whose every way of closing other than a button answers 2: the frame's
// close button and Esc, so that Esc can never answer Yes.
class MessageBox : public QDialog
{
public:
    MessageBox()
        : QDialog(nullptr,
                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    {
        setAttribute(Qt::WA_StyledBackground, true);
        setProperty("skinObject", QStringLiteral("Message"));
        QFont f(QString::fromStdString(HostFontFamily("MS Sans Serif")));
        f.setPixelSize(11);
        setFont(f);
    }
    void reject() override { done(mrCancel); }

protected:
    // Centred once its final size is known.
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize outer = frameGeometry().size();
            move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
        }
    }
};

struct Button
{
    TMsgDlgBtn flag;
    const char* label;
    int result;
};
const Button kButtons[] = {
    {mbYes, "&Yes", mrYes},          {mbNo, "&No", mrNo},          {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel},  {mbAbort, "&Abort", mrAbort}, {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore},
};

struct Kind
{
    const char* caption; // nullptr: the application title
    int icon;            // a QStyle::StandardPixmap, -1 none
};
Kind KindOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return {"Warning", QStyle::SP_MessageBoxWarning};
    case mtError:
        return {"Error", QStyle::SP_MessageBoxCritical};
    case mtInformation:
        return {"Information", QStyle::SP_MessageBoxInformation};
    case mtConfirmation:
        return {"Confirm", QStyle::SP_MessageBoxQuestion};
    case mtCustom:
        break;
    }
    return {nullptr, -1};
}

String Title()
{
    return Application ? Application->Title : String();
}

int Show(tirl::vcl::ModalKind kind, const String& caption, int icon, const String& text,
         TMsgDlgButtons buttons)
{
    using namespace tirl::vcl;
    if (ModalSeam::Installed()) {
        ModalRequest req;
        req.kind = kind;
        req.caption = caption;
        req.text = text;
        if (Application && Application->ActiveForm())
            req.owner = Application->ActiveForm()->Caption();
        return ModalSeam::Take(req);
    }

    MessageBox box;
    box.setWindowTitle(QString::fromStdString(caption));
    auto* column = new QVBoxLayout(&box);
    auto* row = new QHBoxLayout;
    if (icon >= 0) {
        auto* pic = new QLabel(&box);
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        pic->setPixmap(
            box.style()->standardIcon(QStyle::StandardPixmap(icon), nullptr, &box).pixmap(size, size));
        pic->setAlignment(Qt::AlignTop);
        row->addWidget(pic);
    }
    auto* label = new QLabel(&box);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
    label->setWordWrap(true);
    label->setMinimumWidth(160);
    label->setMaximumWidth(480);
    row->addWidget(label, 1);
    column->addLayout(row);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore)) == 0)
        buttons = mbOK; // a box with no button could not be answered
    bool first = true;
    for (const Button& b : kButtons) {
        if (!(buttons & b.flag))
            continue;
        auto* pb = new QPushButton(QString::fromUtf8(b.label), &box);
        pb->setProperty("skinObject", QStringLiteral("Button"));
        pb->setMinimumWidth(75);
        const int result = b.result;
        QObject::connect(pb, &QPushButton::clicked, &box, [&box, result] { box.done(result); });
        if (first) {
            pb->setDefault(true);
            pb->setFocus();
            first = false;
        }
        buttonRow->addWidget(pb);
    }
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);

    box.adjustSize();
    const void* saved = Application ? Application->BeginModal(&box) : nullptr;
    const int result = box.exec();
    if (Application) {
        Application->WindowDestroyed(&box);
        Application->EndModal(saved);
    }
    return result;
}
} // namespace

TSeSkinMessage::TSeSkinMessage(TComponent* AOwner) : TComponent(AOwner) {}

void TSeSkinMessage::ShowMessage(const String& text)
{
    Show(tirl::vcl::ModalKind::Message, Title(), -1, text, mbOK);
}

int TSeSkinMessage::MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    const Kind k = KindOf(type);
    const String caption = k.caption ? String(k.caption) : Title();
    const auto kind = type == mtConfirmation ? tirl::vcl::ModalKind::Confirm : tirl::vcl::ModalKind::Message;
    return Show(kind, caption, k.icon, text, buttons);
}
