/*
 * Implements TForm on top of TFormFrame: a form's outer bounds include the frame's border and
 * title bar, and client sizes are converted by adding or subtracting them. Every bounds change
 * passes through ReachableBounds, which keeps the window inside one screen's available area.
 * Showing places the window by Position once per form. ShowModal makes the frame application-modal
 * and runs its own event loop until a result that OnClose accepts, or takes the result from
 * AskSeam. LiveForms holds the address of every form between its constructor and destructor.
 */
#include "vcl/forms.h"

#include "vcl/dispatch.h"
#include "vcl/formframe.h"
#include "vcl/liveforms.h"
#include "vcl/modal.h"
#include "vcl/qtconvert.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <optional>
#include <set>

namespace tirl::vcl {
// A function-local static, so the set exists before the first form's constructor uses it.
std::set<const void*>& LiveForms()
{
    static std::set<const void*> forms;
    return forms;
}
} // namespace tirl::vcl

using tirl::vcl::LiveForms;

// The frame is created first and handed to TWinControl, then recovered here as the concrete
// TFormFrame.
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, new TFormFrame(this))
{
    frame_ = static_cast<TFormFrame*>(Widget());
    LiveForms().insert(this);
    SetColor(clBtnFace);
    // Owned forms stay above their owner.
    if (auto* ownerForm = dynamic_cast<TForm*>(AOwner)) {
        frame_->setParent(ownerForm->Widget(), frame_->windowFlags());
    }
}

TForm::~TForm()
{
    // Erased first, so LiveForms no longer lists a form that is being torn down.
    LiveForms().erase(this);
    if (Application)
        Application->WindowDestroyed(this);
    if (Application && Application->MainForm() == this)
        Application->SetMainForm(nullptr);
    DestroyComponents();
}

void TForm::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    frame_->SetCaption(QString::fromStdString(c));
}

int TForm::ClientWidthFor(int outerWidth) const
{
    // Example: border 4 and title 26 turn an outer 300x200 into a 292x166 client; max keeps
    // smaller outer sizes at zero.
    return std::max(0, outerWidth - 2 * frameStyle_.border);
}
int TForm::ClientHeightFor(int outerHeight) const
{
    return std::max(0, outerHeight - 2 * frameStyle_.border - frameStyle_.titleHeight);
}

void TForm::SetClientWidth(int w)
{
    SetWidth(w + 2 * frameStyle_.border);
}
void TForm::SetClientHeight(int h)
{
    SetHeight(h + 2 * frameStyle_.border + frameStyle_.titleHeight);
}
void TForm::SetClientSize(int w, int h)
{
    SetBounds(Left(), Top(), w + 2 * frameStyle_.border,
              h + 2 * frameStyle_.border + frameStyle_.titleHeight);
}

void TForm::SetFrame(const TFrameStyle& style)
{
    // The client size is read under the old style and restored under the new one, so a taller
    // title bar grows the window rather than shrinking the client.
    int cw = ClientWidth(), ch = ClientHeight();
    frameStyle_ = style;
    frame_->ApplyStyle(frameStyle_);
    SetClientSize(cw, ch);
}

namespace {
// The narrowest frame that still shows its caption and buttons.
constexpr int kMinTitleWidth = 112;

// Where a window can stand, as Windows keeps it: the outer size between the frame with its
// title bar and the available area of its screen, and the whole window on that area, so a
// stored place or size from another screen (or a damaged file) still gives a usable window.
QRect ReachableBounds(int left, int top, int width, int height, const TFrameStyle& frame)
{
    // The window's centre picks the screen; the sum is done in long long before SaturateInt, so
    // huge stored coordinates do not overflow int.
    const QPoint centre(SaturateInt(static_cast<long long>(left) + std::max(0, width) / 2),
                        SaturateInt(static_cast<long long>(top) + std::max(0, height) / 2));
    QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a fixed 1024x768 area is used.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Minimums are capped at the area's size, so each clamp's lower bound never exceeds its upper
    // bound.
    const int minWidth = std::min(area.width(), 2 * frame.border + kMinTitleWidth);
    const int minHeight = std::min(area.height(), 2 * frame.border + frame.titleHeight);
    const int w = std::clamp(width, minWidth, area.width());
    const int h = std::clamp(height, minHeight, area.height());
    // Example: in a 1920x1040 area at 0,0, a width of 2500 becomes 1920 and left is pinned to 0; a
    // left of 1500 with width 800 becomes 1120.
    return QRect(std::clamp(left, area.left(), area.left() + area.width() - w),
                 std::clamp(top, area.top(), area.top() + area.height() - h), w, h);
}
} // namespace

TRect TForm::AdjustedClientRect() const
{
    return {0, 0, ClientWidth(), ClientHeight()};
}
QWidget* TForm::ClientWidget() const
{
    return frame_->Client();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    const QRect place = ReachableBounds(left, top, width, height, frameStyle_);
    TRect r = Bounds(place.x(), place.y(), place.width(), place.height());
    // Compared before bounds_ is overwritten, so Realign runs only on a real size change and not
    // on a pure move.
    bool resized = r.Width() != bounds_.Width() || r.Height() != bounds_.Height();
    bounds_ = r;
    frame_->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    if (resized)
        Realign();
}

void TForm::SetColor(TColor c)
{
    TControl::SetColor(c);
    // The colour goes into the client widget's palette; autofill makes Qt paint it as the
    // background.
    QPalette pal = frame_->Client()->palette();
    pal.setColor(QPalette::Window, tirl::vcl::ToQColor(c));
    frame_->Client()->setAutoFillBackground(true);
    frame_->Client()->setPalette(pal);
}

void TForm::PlaceOnShow()
{
    // placed_ limits Position placement to the first showing; later showings keep where the window
    // was.
    if (placed_)
        return;
    placed_ = true;
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect target;
    switch (Position) {
    case poDesktopCenter:
    case poScreenCenter:
        target = area;
        break;
    // Centres on the main form only when it is a different, visible form; otherwise on the primary
    // screen.
    case poMainFormCenter:
        if (Application && Application->MainForm() && Application->MainForm() != this &&
            Application->MainForm()->Visible())
            target = Application->MainForm()->Widget()->geometry();
        else
            target = area;
        break;
    // poDesigned keeps the stored bounds, which SetBounds already brought onto a screen.
    case poDesigned:
        return;
    }
    // Example: a 1920x1040 area at 0,0 and a 400x300 form give 760,370.
    SetBounds(target.x() + (target.width() - Width()) / 2, target.y() + (target.height() - Height()) / 2,
              Width(), Height());
}

void TForm::SetVisible(bool v)
{
    TControl::SetVisible(v);
    if (v) {
        PlaceOnShow();
        frame_->setGeometry(Left(), Top(), Width(), Height());
        frame_->show();
    } else {
        frame_->hide();
    }
}

namespace {
// Depth-first search in tab order for the first visible, enabled windowed control that takes tab
// focus; a control that does not take it is searched through its own children.
TWinControl* FirstInTabOrder(TWinControl* parent)
{
    std::vector<TControl*> children;
    for (int i = 0; i < parent->ControlCount(); ++i)
        children.push_back(parent->Controls(i));
    std::stable_sort(children.begin(), children.end(), [](TControl* a, TControl* b) {
        // A negative TabOrder maps to 1 << 20, which places such controls after numbered ones, and
        // stable_sort keeps their creation order.
        auto key = [](TControl* c) { return c->TabOrder() < 0 ? 1 << 20 : c->TabOrder(); };
        return key(a) < key(b);
    });
    for (TControl* c : children) {
        auto* w = dynamic_cast<TWinControl*>(c);
        if (!w || !w->Visible() || !w->Enabled())
            continue;
        // The focus policy is read from the focus proxy when one is set, since the proxy is what
        // receives focus.
        QWidget* q = w->Widget()->focusProxy() ? w->Widget()->focusProxy() : w->Widget();
        if (w->TabStop && (q->focusPolicy() & Qt::TabFocus))
            return w;
        if (TWinControl* inner = FirstInTabOrder(w))
            return inner;
    }
    return nullptr;
}
} // namespace

void TForm::FocusFirstControl()
{
    if (TWinControl* first = FirstInTabOrder(this))
        first->SetFocus();
}

void TForm::BringToFront()
{
    if (QGuiApplication::platformName() != "offscreen")
        frame_->raise();
    frame_->activateWindow();
}

void TForm::DoCreate()
{
    Realign();
    if (OnCreate)
        tirl::vcl::Dispatch([this] { OnCreate(this); });
}

void TForm::Minimize()
{
    frame_->showMinimized();
}

void TForm::Close()
{
    // A modal form only records mrCancel here; OnClose is asked later by ModalEnded inside the
    // modal loop.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action); // an error abandons the close
    if (action == caNone)
        return;
    // Any action other than caNone hides the form, and closing the main form also terminates the
    // application.
    if (Application && Application->MainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    Hide();
}

namespace {
// The real wait between two passes of a modal loop.
bool WaitForMoreEvents()
{
    // Blocks until at least one event arrives; true lets the modal loop continue.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}
} // namespace

// False while no result is set. With a result, OnClose is asked through Dispatch, and caNone or an
// exception clears the result so the form stays open.
bool TForm::ModalEnded(bool forced)
{
    if (modalResult_ == mrNone)
        return false;
    if (forced || !OnClose)
        return true;
    TCloseAction action = caHide;
    if (tirl::vcl::Dispatch([&] { OnClose(this, action); }) && action != caNone)
        return true;
    modalResult_ = mrNone;
    return false;
}

void TForm::RunModalLoop(const std::function<bool()>& wait)
{
    bool forced = false; // the loop's own end, which OnClose cannot refuse
    while (!ModalEnded(forced)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Checking again after processing ends the loop as soon as a handler sets a result,
        // without waiting for another event.
        if (ModalEnded(forced))
            break;
        // A wait answering false cancels with forced set, so the next check ends the loop even if
        // OnClose would refuse.
        if (!wait()) {
            modalResult_ = mrCancel;
            forced = true;
        }
        // Termination also ends the showing, keeping a result already set and otherwise
        // cancelling.
        if (Application && Application->Terminated()) {
            if (modalResult_ == mrNone)
                modalResult_ = mrCancel;
            forced = true;
        }
    }
}

TModalResult TForm::ShowModal()
{
    using tirl::vcl::ModalKind;
    using tirl::vcl::ModalRequest;
    using tirl::vcl::ModalSeam;

    // Focus is placed on the first control before the frame is shown.
    FocusFirstControl();
    // The window that was active gets the focus back when the showing ends, as the platform
    // activates a dialog's owner again; without a window manager nothing else would, and
    // the keyboard (Alt+F4 among it) would reach no window of the program.
    const QPointer<QWidget> before = QApplication::activeWindow();
    tirl::vcl::ModalShowing showing(this);
    modal_ = true;
    modalResult_ = mrNone;
    // Modality is set before show, because Qt applies window modality when the window is shown.
    frame_->setWindowModality(Qt::ApplicationModal);
    // TControl::SetVisible is used rather than this class's override, so the frame is placed and
    // shown here with modality already set.
    TControl::SetVisible(true);
    PlaceOnShow();
    frame_->setGeometry(Left(), Top(), Width(), Height());
    frame_->show();
    if (QGuiApplication::platformName() != "offscreen")
        frame_->raise();
    frame_->activateWindow();

    ModalRequest req;
    req.kind = ModalKind::Form;
    req.form = this;
    req.caption = Caption();
    // When AskSeam answers: kRunModal runs the loop with the seam's wait, any other value but
    // mrNone becomes the result, and mrNone must leave a result already set, else it is reported
    // and cancelled. With no answer, the real event loop runs.
    if (const std::optional<int> answer = tirl::vcl::AskSeam(req)) {
        const int r = *answer;
        if (r == tirl::vcl::kRunModal)
            RunModalLoop(ModalSeam::FormLoopWait(this));
        else if (r != mrNone)
            modalResult_ = r;
        else if (modalResult_ == mrNone) {
            ModalSeam::Unexpected("the answer left modal form '" + Caption() + "' open");
            modalResult_ = mrCancel;
        }
    } else {
        RunModalLoop(WaitForMoreEvents);
    }

    // The result is read before modal_ is cleared and the frame is hidden.
    TModalResult result = modalResult_;
    modal_ = false;
    showing.End();
    frame_->hide();
    frame_->setWindowModality(Qt::NonModal);
    TControl::SetVisible(false);
    // The QPointer is null if the earlier window was destroyed meanwhile; the dialog's own frame
    // and hidden or minimized windows are not reactivated.
    if (before && before != frame_ && before->isVisible() && !before->isMinimized())
        before->activateWindow();
    return result;
}
