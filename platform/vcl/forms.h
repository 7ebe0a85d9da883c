#pragma once
#include "vcl/application.h"
#include "vcl/controls.h"

#include <memory>

class QWidget;

enum class TPosition
{
    poDesigned,
    poDesktopCenter,
    poMainFormCenter,
    poScreenCenter
};
using enum TPosition;

enum class TCloseAction
{
    caNone,
    caHide,
    caFree,
    caMinimize
};
using enum TCloseAction;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// What a form's frame looks like; the skinned frame component sets it.
struct TFrameStyle
{
    bool closeButton = true;
    bool minimizeButton = false;
    bool trayButton = false;
    bool windowMenuIcon = false; // the window's icon at the left of the title bar
    bool toolWindow = false;     // the slimmer title bar of a tool window
    int border = 4;              // frame width left, right and bottom
    int titleHeight = 26;        // title bar height below the top border
    bool shadow = false;
};

class TFormFrame; // the layer's top-level window

// A window: its outer left, top, width and height include the frame that the skinned
// frame draws; children are placed in the client area.
class TForm : public TWinControl
{
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    String Caption() const override { return TControl::Caption(); }
    void SetCaption(const String& c) override;
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    void SetClientSize(int w, int h);
    TRect AdjustedClientRect() const override;
    QWidget* ClientWidget() const override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool v) override;
    void SetColor(TColor c) override;

    TPosition Position = poDesigned;
    const TFrameStyle& Frame() const { return frameStyle_; }
    // Restyles the frame window at once, keeping the client size.
    void SetFrame(const TFrameStyle& style);

    // Runs OnCreate through the event dispatch; NewForm and CreateForm call it.
    void DoCreate();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    TModalResult ShowModal();
    bool Modal() const { return modal_; }
    // Closes the form as the class library does: OnClose first; an error there abandons
    // the close and passes on to the caller. A modal form's close sets mrCancel; its showing
    // ends on a result only when OnClose (asked then) does not answer caNone.
    void Close();
    void Minimize();
    // The default button that Enter presses when no button has the focus.
    TWinControl* DefaultButton = nullptr;

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;

    // Brings the form to the front and gives it the keyboard focus.
    void BringToFront();
    // Gives the focus to the first control in tab order that takes it, as a form does when
    // it is shown; OnActivate may move it on.
    void FocusFirstControl();
    TFormFrame* FrameWindow() const { return frame_; }

protected:
    int ClientWidthFor(int outerWidth) const override;
    int ClientHeightFor(int outerHeight) const override;

private:
    friend class TApplication;
    friend class TFormFrame;
    void PlaceOnShow();
    // As the class library does, a result ends the showing only when OnClose lets it (an
    // error there keeps the form open), or when the loop ends it itself (`forced`).
    bool ModalEnded(bool forced);
    // The showing's own loop: events until a result ends it. `wait` waits between passes and
    // answers false when the showing must end now.
    void RunModalLoop(const std::function<bool()>& wait);
    TFormFrame* frame_;
    TFrameStyle frameStyle_;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool placed_ = false;
};

// Creates a form the way the class library does: components from the form data (the
// constructor), then OnCreate.
template <class T> T* NewForm(TComponent* owner)
{
    T* f = new T(owner);
    f->DoCreate();
    return f;
}
