#pragma once
#include "vcl/controls.h"
#include "vcl/messages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// An error the control reports for a call.
class EOleException : public Exception
{
public:
    using Exception::Exception;
};

namespace tirl::flash {
class Player;
class ControlWidget;
} // namespace tirl::flash

// The hosted movie control. Any existing file is a loadable movie; before Play() the
// control shows the loaded movie's name, after it the player, which plays what the movie
// variables describe. Texts cross as wide (UTF-16) strings.
class TShockwaveFlash : public TWinControl
{
public:
    explicit TShockwaveFlash(TComponent* AOwner);
    ~TShockwaveFlash() override;

    WideString Movie() const;              // the path last set
    void SetMovie(const WideString& path); // a Windows path; a missing file loads nothing
    void SetMenu(bool menu);
    bool Menu() const { return menu_; }
    void SetLoop(bool loop);
    bool Loop() const { return loop_; }
    void Play();
    bool Playing() const { return playing_; } // Play() ran for the loaded movie
    void SetVariable(const WideString& name, const WideString& value);

    // The control's window procedure: its mouse and keyboard input arrives here as
    // messages; DefaultWindowProc turns them into the player's actions.
    TWndMethod WindowProc;
    void DefaultWindowProc(TMessage& message);
    // Sends a message through the current window procedure and returns its result.
    std::intptr_t Perform(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

    tirl::flash::Player* PlayerForTesting() const { return player_.get(); }
    bool ContextMenuOpenForTesting() const;

    // Every call the control receives, as a line of the trace format, goes to the
    // observer (tests) and, when TIRL_MOVIE_TRACE names a file, to that file.
    static void SetCallObserver(std::function<void(const std::string& line)> observer);
    // Tests make calls fail: a call whose trace line the predicate accepts raises EOleException.
    static void SetFailureForTesting(std::function<bool(const std::string& line)> fails);
    static std::string TraceLine(const std::string& kind, const std::string& name, const std::string& value);

private:
    void Record(const std::string& kind, const std::string& name, const std::string& value) const;
    void ShowContextMenu(int x, int y);
    WideString movie_;
    bool menu_ = true;
    bool loop_ = true;
    bool playing_ = false;
    std::unique_ptr<tirl::flash::Player> player_;
    tirl::flash::ControlWidget* view_ = nullptr; // the widget behind Widget()
    std::string loadedName_;                     // the loaded movie's file name; empty when none is loaded
};
