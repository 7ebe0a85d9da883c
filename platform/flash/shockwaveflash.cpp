/*
 * Implements the hosted movie control on top of a Player and a ControlWidget. Every getter, setter
 * and call first goes through Record, which writes a trace line, tells the observer and may throw
 * through the test failure hook. Only after that does the call change any state. SetMovie clears
 * the player's slots and remembers the file name if the file exists. Play switches the view to the
 * player only when a name is loaded, and mouse and key messages reach the player only while
 * playing.
 */
#include "flash/shockwaveflash.h"

#include "flash/controlwidget.h"
#include "flash/messageparams.h"
#include "flash/movietrace.h"
#include "flash/player.h"
#include "flash/playerview.h"
#include "win/files.h"

#include <QMenu>

namespace tirl::flash {

namespace {

// The observer and failure hooks are function-local statics, built on first use and shared by
// every control in the process.
std::function<void(const std::string&)>& Observer()
{
    static std::function<void(const std::string&)> o;
    return o;
}

std::function<bool(const std::string&)>& Failure()
{
    static std::function<bool(const std::string&)> f;
    return f;
}

} // namespace

} // namespace tirl::flash

using tirl::flash::ControlWidget;
using tirl::flash::Player;

TShockwaveFlash::TShockwaveFlash(TComponent* AOwner)
    : TWinControl(AOwner, new ControlWidget(this)), player_(std::make_unique<Player>())
{
    view_ = static_cast<ControlWidget*>(Widget());
    view_->Attach(player_.get());
    view_->ShowMovie(QString(), false);
    // By default WindowProc forwards to DefaultWindowProc; a caller can replace it and still chain
    // to the default.
    WindowProc = [this](TMessage& m) { DefaultWindowProc(m); };
}

TShockwaveFlash::~TShockwaveFlash()
{
    // The widget outlives this object's members (the base deletes it); cut it loose first.
    view_->Detach();
}

WideString TShockwaveFlash::Movie() const
{
    Record("get", "Movie", FromWide(movie_));
    return movie_;
}

void TShockwaveFlash::SetMovie(const WideString& path)
{
    const std::string text = FromWide(path);
    Record("set", "Movie", text);
    movie_ = path;
    // Loading a movie ends the one that ran; its slots go with it.
    player_->ClearSlots();
    playing_ = false;
    loadedName_.clear();
    // The name is whatever follows the last slash or backslash: "C:\m\a.swf" gives "a.swf". A
    // missing file leaves the name empty, so a later Play does nothing.
    if (FileExists(text)) {
        auto cut = text.find_last_of("\\/");
        loadedName_ = cut == std::string::npos ? text : text.substr(cut + 1);
    }
    view_->ShowMovie(QString::fromStdString(loadedName_), false);
}

void TShockwaveFlash::SetMenu(bool menu)
{
    Record("set", "Menu", menu ? "true" : "false");
    menu_ = menu;
}

void TShockwaveFlash::SetLoop(bool loop)
{
    Record("set", "Loop", loop ? "true" : "false");
    loop_ = loop;
}

void TShockwaveFlash::Play()
{
    Record("call", "Play", "");
    // A Play with no loaded movie is still traced, but changes nothing.
    if (loadedName_.empty())
        return;
    playing_ = true;
    view_->ShowMovie(QString::fromStdString(loadedName_), true);
}

void TShockwaveFlash::SetVariable(const WideString& name, const WideString& value)
{
    const std::string n = FromWide(name), v = FromWide(value);
    Record("var", n, v);
    player_->SetVariable(n, v);
    // Variables can change what the pads show, so the face is asked to repaint if anything
    // changed.
    if (tirl::flash::PlayerView* face = view_->View())
        face->Poll();
}

void TShockwaveFlash::DefaultWindowProc(TMessage& message)
{
    message.Result = 0;
    const int x = tirl::flash::LoX(message.LParam), y = tirl::flash::HiY(message.LParam);
    tirl::flash::PlayerView* face = view_->View();
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: // the second press of a quick double click
        if (playing_ && face)
            player_->Press(face->SlotAtPoint(QPoint(x, y)));
        break;
    case WM_MOUSEMOVE:
        if (playing_ && face)
            face->SetHover(face->SlotAtPoint(QPoint(x, y)));
        break;
    case WM_KEYDOWN:
        // Key-downs with the flag set are auto-repeats of a held key, so holding a key presses its
        // pad only once.
        if (playing_ && !(message.LParam & tirl::flash::kKeyWasDown))
            player_->Press(Player::SlotForKey(unsigned(message.WParam)));
        break;
    case WM_RBUTTONDOWN:
        if (menu_)
            ShowContextMenu(x, y);
        break;
    default:
        break;
    }
}

std::intptr_t TShockwaveFlash::Perform(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    // A cleared WindowProc falls back to the default handling, so Perform still works.
    if (WindowProc)
        WindowProc(m);
    else
        DefaultWindowProc(m);
    return m.Result;
}

void TShockwaveFlash::ShowContextMenu(int x, int y)
{
    // Opened without a loop of its own, so the caller of the message goes on at once.
    if (QMenu* menu = view_->Menu())
        menu->popup(view_->mapToGlobal(QPoint(x, y)));
}

bool TShockwaveFlash::ContextMenuOpenForTesting() const
{
    QMenu* menu = view_->Menu();
    return menu && menu->isVisible();
}

void TShockwaveFlash::SetCallObserver(std::function<void(const std::string& line)> observer)
{
    tirl::flash::Observer() = std::move(observer);
}

void TShockwaveFlash::SetFailureForTesting(std::function<bool(const std::string& line)> fails)
{
    tirl::flash::Failure() = std::move(fails);
}

std::string TShockwaveFlash::TraceLine(const std::string& kind, const std::string& name,
                                       const std::string& value)
{
    return tirl::flash::TraceLine(kind, name, value);
}

// The trace line is written and observed before the failure check, so a call made to fail still
// shows in the trace. The setters call this first, so a throw leaves the control's state
// unchanged.
void TShockwaveFlash::Record(const std::string& kind, const std::string& name, const std::string& value) const
{
    const std::string line = TraceLine(kind, name, value);
    tirl::flash::AppendTrace(line);
    if (auto& observe = tirl::flash::Observer())
        observe(line);
    if (auto& fails = tirl::flash::Failure(); fails && fails(line))
        throw EOleException("The movie control could not carry out " + kind + " " + name);
}
