#pragma once
#include "vcl/forms.h"

#include <memory>

class TSeSkinEngine;

enum TBorderIcon : unsigned
{
    biClose = 1,
    biMinimize = 2,
    biTray = 4,
    biMaximize = 8,
    biSystemMenu = 16,
    biRollUp = 32
};

// The skinned frame of a form: the title bar with the window caption and the buttons the
// form data names (close, minimise, minimise to tray). Minimise to tray hides the window
// and its taskbar entry and shows a tray icon with the application title as its tip; a
// double click restores; its menu has Restore and Close. Where no notification area
// exists, minimise to tray minimises instead, so the window can always be got back.
class TSeSkinForm : public TComponent
{
public:
    explicit TSeSkinForm(TComponent* AOwner); // the owner is the form it frames
    ~TSeSkinForm() override;

    TSeSkinEngine* SkinEngine = nullptr;
    void SetBorderIcons(unsigned icons);
    unsigned BorderIcons() const { return icons_; }
    void SetToolWindow(bool tool);
    void SetSizeable(bool s) { sizeable_ = s; }
    void SetShadow(bool s);
    void SetAnimation(bool a) { animation_ = a; }
    void SetSkinObject(const String& name);
    String SkinObject() const { return skinObject_; }

    TForm* Form() const { return form_; }

    // The tray, as the user works it; also what tests drive.
    void HideToTray();
    bool InTray() const;
    void TrayDoubleClick();
    // Opens the tray icon's menu (it becomes the focused window of the program) and
    // chooses an item: 0 Restore, 1 Close; -1 just closes the menu.
    void TrayMenu(int choice);
    static void SetTrayAvailableForTesting(int available); // -1: ask the desktop

private:
    void Apply();
    void RestoreFromTray();
    TForm* form_;
    unsigned icons_ = biClose;
    bool tool_ = false;
    bool sizeable_ = false;
    bool shadow_ = false;
    bool animation_ = false;
    String skinObject_ = "Form";
    struct Tray;
    std::unique_ptr<Tray> tray_;
};
