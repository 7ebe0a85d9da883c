/*
 * Shows the skinned message boxes. ShowMessage and MessageDlg each pick a caption, an icon and a
 * modal kind, and both go through Show. Show first offers the request to AskSeam and builds a box
 * only when that gives no answer. The box comes from ShowFramedBox, whose setup callback puts a
 * TSeSkinForm on it and gives it the engine's skin or, with no engine, the default sheet.
 */
#include "skin/skinmessage.h"

#include "skin/skinengine.h"
#include "skin/skinform.h"
#include "vcl/forms.h"
#include "vcl/messagebox.h"
#include "vcl/modal.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace {
using tirl::vcl::BoxIcon;

struct Kind
{
    const char* caption; // nullptr: the application title
    BoxIcon icon;
};
// mtCustom, like any type not listed, gets no caption of its own and no icon, so the application
// title is used.
Kind KindOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return {"Warning", BoxIcon::Warning};
    case mtError:
        return {"Error", BoxIcon::Error};
    case mtInformation:
        return {"Information", BoxIcon::Information};
    case mtConfirmation:
        return {"Confirm", BoxIcon::Question};
    case mtCustom:
        break;
    }
    return {nullptr, BoxIcon::None};
}

String Title()
{
    return Application ? Application->Title : String();
}

int Show(tirl::vcl::ModalKind kind, const String& caption, BoxIcon icon, const String& text,
         TMsgDlgButtons buttons, TSeSkinEngine* engine)
{
    using namespace tirl::vcl;
    ModalRequest req;
    req.kind = kind;
    req.caption = caption;
    req.text = text;
    // A value from AskSeam is returned as the answer and no box is shown.
    if (const std::optional<int> answer = AskSeam(req))
        return *answer;
    // The skinned frame of the program's forms, with the close button and the window-menu icon.
    return ShowFramedBox(caption, icon, text, buttons, [engine](TForm& box) {
        // The box is the owner, so the frame takes it as its form and sets up its title bar and
        // buttons on it.
        auto* frame = new TSeSkinForm(&box);
        frame->SkinEngine = engine;
        frame->SetBorderIcons(biClose | biSystemMenu);
        frame->SetSkinObject("Form");
        if (engine)
            engine->Apply(&box);
        else
            box.Widget()->setStyleSheet(QString::fromStdString(TSeSkinEngine::DefaultStyleSheet()));
    });
}
} // namespace

TSeSkinMessage::TSeSkinMessage(TComponent* AOwner) : TComponent(AOwner) {}

void TSeSkinMessage::ShowMessage(const String& text)
{
    Show(tirl::vcl::ModalKind::Message, Title(), BoxIcon::None, text, mbOK, SkinEngine);
}

int TSeSkinMessage::MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    const Kind k = KindOf(type);
    const String caption = k.caption ? String(k.caption) : Title();
    // Only mtConfirmation is asked as a confirmation; every other type is a message.
    const auto kind = type == mtConfirmation ? tirl::vcl::ModalKind::Confirm : tirl::vcl::ModalKind::Message;
    return Show(kind, caption, k.icon, text, buttons, SkinEngine);
}
