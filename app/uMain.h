#pragma once
#include "flash/shockwaveflash.h"
#include "vcl/forms.h"

class TSeSkinPanel;
class TSeSkinGroupBox;
class TSeSkinSTreeView;
class TSeSkinSplitter;
class TListView;
class TListItem;
class TPanel;
class TLabel;
class TSeSkinTrackBar;
class TSeSkinButton;
class TImage;
class TSeSkinForm;
class TSeSkinEngine;
class TSeSkinMessage;
class TSeSkinHint;
class TSeSkinPopupMenu;
class TMenuItem;
class TActionList;
class TAction;
class TImageList;
class TOpenDialog;
class TSaveDialog;

// The main window: the key slots, the hosted player, the group tree and the commands.
class TfrmTirl : public TForm
{
public:
    explicit TfrmTirl(TComponent* AOwner);
    ~TfrmTirl() override;

    // Components, as the form data creates them.
    TSeSkinForm* SeSkinForm1;
    TSeSkinPanel* SeSkinPanel1;
    TSeSkinGroupBox* flashContainer;
    TSeSkinGroupBox* pnKey;
    TSeSkinSTreeView* sstMain;
    TSeSkinSplitter* SeSkinSplitter1;
    TListView* sslList;
    TPanel* pnVol;
    TLabel* lbKeyName;
    TLabel* lbKeyFile;
    TSeSkinTrackBar* trVol;
    TSeSkinGroupBox* ssbBottom;
    TSeSkinButton* ssbOptions;
    TSeSkinButton* btnSound;
    TSeSkinTrackBar* tbVol;
    TSeSkinButton* btnMic;
    TSeSkinButton* SeSkinButton1;
    TImage* soundonImage;
    TImage* soundoffImage;
    TImage* miconImage;
    TImage* micoffImage;
    TSeSkinEngine* sseMain;
    TSeSkinMessage* ssmMsg;
    TSeSkinHint* sshHint;
    TSeSkinPopupMenu* ssMenu;
    TSeSkinPopupMenu* ssTreeMenu;
    TSeSkinPopupMenu* ssList;
    TActionList* alMain;
    TImageList* ilMain;
    TImageList* ilPlayList;
    TOpenDialog* od;
    TSaveDialog* sd;

    TAction* actPlay;
    TAction* actPlayLoop;
    TAction* actAppend;
    TAction* actRemove;
    TAction* actSaveAs;
    TAction* actAppendGroup;
    TAction* actModifyGroup;
    TAction* actRemoveGroup;
    TAction* actAbout;
    TAction* actSettings;
    TAction* actExit;
    TAction* actHelp;
    TAction* actStop;
    TAction* actModify;
    TAction* actGetMSE;
    TAction* actGetPlayer;
    TAction* actChangeVol;

    TMenuItem* CustomItem8;
    TMenuItem* CustomItem7;
    TMenuItem* CustomItem6;
    TMenuItem* CustomItem4;
    TMenuItem* CustomItem3;
    TMenuItem* CustomItem5;
    TMenuItem* CustomItem1;
    TMenuItem* ciPlay;
    TMenuItem* ciStop;
    TMenuItem* ciPlayLoop;
    TMenuItem* CustomItem14;
    TMenuItem* ciAppend;
    TMenuItem* ciModify;
    TMenuItem* ciRemove;
    TMenuItem* ciSaveas;
    TMenuItem* CustomItem13;
    TMenuItem* ciAppendGroup;
    TMenuItem* ciModifyGroup;
    TMenuItem* ciRemoveGroup;
    TMenuItem* CustomItem9;
    TMenuItem* CustomItem10;

    // The movie control, created by FormCreate, and its window procedure from before.
    TShockwaveFlash* flashPlayer = nullptr;
    TWndMethod oldFlashWndProc;
    // The player path that LoadPlayerInterface last loaded: the settings dialog reloads
    // only a path other than this one.
    String loadedPlayer;

    // Window life and commands.
    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void AppSessionEnd(TObject* Sender);
    void ssbOptionsClick(TObject* Sender);
    void actExitExecute(TObject* Sender);
    void actSettingsExecute(TObject* Sender);
    void actAboutExecute(TObject* Sender);
    void SeSkinButton1Click(TObject* Sender);
    void SeSkinButton2Click(TObject* Sender);

    // The player interface and the movie variables.
    void SendVariable(const String& name, const String& value);
    void HostFlashPlayer();
    void FlashWindowProc(TMessage& Message);
    void LoadPlayerInterface();
    void SendLoopFlags();
    // Unchecks every slot's loop flag; code-set check boxes tell the movie nothing.
    void ClearLoopFlags();
    void btnSoundClick(TObject* Sender);
    void tbVolChange(TObject* Sender);
    void btnMicClick(TObject* Sender);

    // Key slots.
    void LoadKeys();
    void SaveKeys();
    void sslList1DblClick(TObject* Sender);
    void sslList1Click(TObject* Sender);
    void CustomItem9Click(TObject* Sender);
    void CustomItem10Click(TObject* Sender);
    void sslListSelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void trVolChange(TObject* Sender);
    void actChangeVolExecute(TObject* Sender);

    // The group tree and its commands.
    void ClearGroups();
    void LoadGroups();
    void SaveGroups();
    void sstMainMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ssTreeMenuPopup(TObject* Sender);
    void actPlayExecute(TObject* Sender);
    void actPlayLoopExecute(TObject* Sender);
    void actAppendExecute(TObject* Sender);
    void actModifyExecute(TObject* Sender);
    void actRemoveExecute(TObject* Sender);
    void actSaveAsExecute(TObject* Sender);
    void actAppendGroupExecute(TObject* Sender);
    void actModifyGroupExecute(TObject* Sender);
    void actRemoveGroupExecute(TObject* Sender);
    void EditSoundEntry(String& Name, String& Path);
    void EditGroupCaption(String& Caption);

    // Pages of the web site.
    void CustomItem8Click(TObject* Sender);
    void CustomItem7Click(TObject* Sender);
    void CustomItem3Click(TObject* Sender);

private:
    void InitializeComponent(); // the stored form data (forms/uMain.form.cpp)
    // The window's place, size and key panel into the settings record, and back: a stored
    // zero keeps the form data's value.
    void StorePlacement();
    void RestorePlacement();
    // Whether the client area holds the bottom bar with all of its buttons.
    bool ShowsBottomBar() const;
};

extern TfrmTirl* frmTirl;

// The skin engine that the dialogs are given: the main window's; before there is one, none.
TSeSkinEngine* MainSkin();
