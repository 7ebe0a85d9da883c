// The main window's stored form data: components, their properties and event bindings.
#include "uMain.h"
#include "forms/formdata.h"
#include "forms/pictures.h"
#include "forms/skin.h"
#include "skin/skinctrls.h"
#include "skin/skinengine.h"
#include "skin/skinform.h"
#include "skin/skinmenu.h"
#include "skin/skinmessage.h"
#include "skin/skintree.h"
#include "uCommon.h"
#include "vcl/actnlist.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/stdctrls.h"

#include <initializer_list>

using namespace formdata;
using namespace std::placeholders;

namespace {
// Creates an action owned by the form's action list, so alMain must exist before the first call. A
// null handler leaves the action without OnExecute, as for Help, Stop and the two Get More
// actions.
TAction* NewAction(TfrmTirl* form, const char* name, const char* caption, int image,
                   void (TfrmTirl::*handler)(TObject*))
{
    auto* a = new TAction(form->alMain);
    a->Name = name;
    a->SetCaption(caption);
    // The index is into ilMain, and -1 means no image.
    a->SetImageIndex(image);
    if (handler)
        a->OnExecute = std::bind(handler, form, _1);
    return a;
}

// One item of a pop-up menu: the field it goes to, its name, and its action or its caption
// ("-" for a separator).
struct TMenuEntry
{
    // Where the created item is written, so the form's field points to it after SkinPopupMenu
    // returns.
    TMenuItem** item;
    const char* name;
    TAction* action;
    const char* caption;
};
TMenuEntry Item(TMenuItem** item, const char* name, TAction* action)
{
    return {item, name, action, nullptr};
}
TMenuEntry Item(TMenuItem** item, const char* name, const char* caption)
{
    return {item, name, nullptr, caption};
}

// Items are added in the order of the entries; each is owned by the form, gets its action or
// caption, and is written back through its field pointer.
TSeSkinPopupMenu* SkinPopupMenu(TfrmTirl* form, const char* name, TSeSkinEngine* skin, TImageList* images,
                                std::initializer_list<TMenuEntry> entries)
{
    auto* menu = new TSeSkinPopupMenu(form);
    menu->Name = name;
    menu->SkinEngine = skin;
    menu->SetImages(images);
    for (const TMenuEntry& e : entries) {
        auto* it = new TMenuItem(form);
        it->Name = e.name;
        if (e.action)
            it->SetAction(e.action);
        if (e.caption)
            it->SetCaption(e.caption);
        menu->Items()->Add(it);
        *e.item = it;
    }
    return menu;
}

// A square button of the bottom bar.
TSeSkinButton* BottomButton(TfrmTirl* form, const char* name, int l, int t, int tab)
{
    // Bottom-bar buttons are 25 by 25, parented to ssbBottom and skinned by sseMain, so both must
    // exist before the first call.
    auto* b = Place(new TSeSkinButton(form), form->ssbBottom, l, t, 25, 25);
    b->Name = name;
    b->SkinEngine = form->sseMain;
    b->SetTabOrder(tab);
    return b;
}

// A hidden picture that holds a button's glyph.
TImage* GlyphStore(TfrmTirl* form, const char* name, TWinControl* parent, int l, int t, int size,
                   const TBitmap& bmp)
{
    auto* img = new TImage(form);
    img->Name = name;
    img->SetVisible(false);
    Place(img, parent, l, t, size, size);
    img->SetBitmap(bmp);
    return img;
}
} // namespace

void TfrmTirl::InitializeComponent()
{
    Name = "frmTirl";
    SetCaption("TIRL");
    SetFont(SansSerif());
    SetColor(clBtnFace);

    // The engine is created first because SkinFrame and every skinned control below take sseMain.
    sseMain = new TSeSkinEngine(this);
    sseMain->SkinName = "SkinEngine II Skin";
    sseMain->SkinVersion = "3.2.0";
    sseMain->SetStyleSheet(SkinStyleSheet());

    SeSkinForm1 = SkinFrame(this, sseMain, biClose | biMinimize | biTray);
    SetClientSize(848, 561);
    // Keeps the size that SetClientSize produced and moves only the window's stored corner, to 97,
    // 99.
    SetBounds(97, 99, Width(), Height());

    ilMain = new TImageList(this);
    // Six images in the order MainImage draws them, so ilMain index i shows picture i.
    for (int i = 0; i < 6; ++i)
        ilMain->Add(pictures::MainImage(i));
    ilPlayList = new TImageList(this);
    ilPlayList->Width = 24;
    ilPlayList->Height = 24;
    // One 24 by 24 picture per slot, so image index i shows key i's character.
    for (int i = 0; i < kSlotCount; ++i)
        ilPlayList->Add(pictures::KeyPicture(i));

    alMain = new TActionList(this);
    alMain->SetImages(ilMain);
    actPlay = NewAction(this, "actPlay", "Play(&P)", 0, &TfrmTirl::actPlayExecute);
    actPlayLoop = NewAction(this, "actPlayLoop", "Play Loop(&L)", 25, &TfrmTirl::actPlayLoopExecute);
    actAppend = NewAction(this, "actAppend", "Append(&A)", 18, &TfrmTirl::actAppendExecute);
    actRemove = NewAction(this, "actRemove", "Remove(&R)", 10, &TfrmTirl::actRemoveExecute);
    actSaveAs = NewAction(this, "actSaveAs", "Save as...(&S)", 1, &TfrmTirl::actSaveAsExecute);
    actAppendGroup = NewAction(this, "actAppendGroup", "Append Group", 5, &TfrmTirl::actAppendGroupExecute);
    actModifyGroup = NewAction(this, "actModifyGroup", "Modify Group", -1, &TfrmTirl::actModifyGroupExecute);
    actRemoveGroup = NewAction(this, "actRemoveGroup", "Remove Group", -1, &TfrmTirl::actRemoveGroupExecute);
    actAbout = NewAction(this, "actAbout", "About...(&A)", 2, &TfrmTirl::actAboutExecute);
    actSettings = NewAction(this, "actSettings", "Settings...(&S)", 5, &TfrmTirl::actSettingsExecute);
    actExit = NewAction(this, "actExit", "Exit(&E)", 3, &TfrmTirl::actExitExecute);
    actHelp = NewAction(this, "actHelp", "Help(&H)", 0, nullptr);
    actStop = NewAction(this, "actStop", "Stop(&T)", 13, nullptr);
    actModify = NewAction(this, "actModify", "Modify...(&M)", 12, &TfrmTirl::actModifyExecute);
    actGetMSE = NewAction(this, "actGetMSE", "Get More Sound Effects", 4, nullptr);
    actGetPlayer = NewAction(this, "actGetPlayer", "Get More Player Interface", 4, nullptr);
    actChangeVol = NewAction(this, "actChangeVol", "Change Volumn(&V)", -1, &TfrmTirl::actChangeVolExecute);

    // The options menu: the two Get More actions, a separator, then About, Help, Settings and
    // Exit.
    ssMenu = SkinPopupMenu(
        this, "ssMenu", sseMain, ilMain,
        {Item(&CustomItem8, "CustomItem8", actGetMSE), Item(&CustomItem7, "CustomItem7", actGetPlayer),
         Item(&CustomItem6, "CustomItem6", "-"), Item(&CustomItem4, "CustomItem4", actAbout),
         Item(&CustomItem3, "CustomItem3", actHelp), Item(&CustomItem5, "CustomItem5", actSettings),
         Item(&CustomItem1, "CustomItem1", actExit)});

    ssTreeMenu = SkinPopupMenu(
        this, "ssTreeMenu", sseMain, ilMain,
        {Item(&ciPlay, "ciPlay", actPlay), Item(&ciStop, "ciStop", actStop),
         Item(&ciPlayLoop, "ciPlayLoop", actPlayLoop), Item(&CustomItem14, "CustomItem14", "-"),
         Item(&ciAppend, "ciAppend", actAppend), Item(&ciModify, "ciModify", actModify),
         Item(&ciRemove, "ciRemove", actRemove), Item(&ciSaveas, "ciSaveas", actSaveAs),
         Item(&CustomItem13, "CustomItem13", "-"), Item(&ciAppendGroup, "ciAppendGroup", actAppendGroup),
         Item(&ciModifyGroup, "ciModifyGroup", actModifyGroup),
         Item(&ciRemoveGroup, "ciRemoveGroup", actRemoveGroup)});
    // ssTreeMenuPopup runs each time the tree menu opens.
    ssTreeMenu->OnPopup = std::bind(&TfrmTirl::ssTreeMenuPopup, this, _1);

    // The key list's menu has items with captions only, so their clicks are bound directly instead
    // of through actions.
    ssList = SkinPopupMenu(this, "ssList", sseMain, ilMain,
                           {Item(&CustomItem9, "CustomItem9", "Change key sound(&C)"),
                            Item(&CustomItem10, "CustomItem10", "Set it loop(&L)")});
    CustomItem9->OnClick = std::bind(&TfrmTirl::CustomItem9Click, this, _1);
    CustomItem10->OnClick = std::bind(&TfrmTirl::CustomItem10Click, this, _1);

    // The skinned message box that the edit dialogs use for their warnings through
    // frmTirl->ssmMsg.
    ssmMsg = new TSeSkinMessage(this);
    ssmMsg->SkinEngine = sseMain;
    sshHint = new TSeSkinHint(this);
    sshHint->SkinEngine = sseMain;
    sshHint->SetActive(true);

    od = new TOpenDialog(this);
    // Filter entries come in description|pattern pairs; the first one accepts both .wav and .mp3.
    od->SetFilter("Music File|*.wav; *.mp3|Mp3 File|*.mp3|Wave File|*.wav|All File|*.*");
    od->SetDefaultExt("*.wav; *.mp3");
    sd = new TSaveDialog(this);

    // The panel above the bottom bar: the player on the left, the key panel on the right.
    SeSkinPanel1 = Place(new TSeSkinPanel(this), this, 0, 0, 848, 519, alClient);
    SeSkinPanel1->Name = "SeSkinPanel1";
    SeSkinPanel1->SetCaption("Quarn");
    SeSkinPanel1->SetBevelWidth(1);
    SeSkinPanel1->SetBorderWidth(3);
    SeSkinPanel1->SkinEngine = sseMain;

    // The player keeps a fixed 490-pixel strip on the left; pnKey, aligned to the client area,
    // fills the rest of the panel.
    flashContainer = Place(new TSeSkinGroupBox(this), SeSkinPanel1, 4, 24, 490, 491, alLeft);
    flashContainer->Name = "flashContainer";
    flashContainer->SkinEngine = sseMain;
    flashContainer->SetTabOrder(1);

    pnKey = Place(new TSeSkinGroupBox(this), SeSkinPanel1, 494, 24, 350, 491, alClient);
    pnKey->Name = "pnKey";
    pnKey->SkinEngine = sseMain;
    pnKey->SetTabOrder(0);

    // The tree starts hidden and read-only; a right-click selects the node under the mouse.
    sstMain = new TSeSkinSTreeView(this);
    sstMain->Name = "sstMain";
    sstMain->SetVisible(false);
    Place(sstMain, pnKey, 0, 0, 41, 424, alLeft);
    sstMain->SkinEngine = sseMain;
    sstMain->SetImages(ilMain);
    sstMain->SetIndent(19);
    sstMain->SetReadOnly(true);
    sstMain->SetRightClickSelect(true);
    sstMain->SetRowSelect(true);
    sstMain->SetTabOrder(0);
    // A mouse-down on the tree passes the button, shift state and position to sstMainMouseDown.
    sstMain->OnMouseDown = std::bind(&TfrmTirl::sstMainMouseDown, this, _1, _2, _3, _4, _5);
    {
        TTreeNode* stored = sstMain->Items().Add(nullptr, "fsaf");
        stored->SetImageIndex(23);
        stored->SetSelectedIndex(23);
    }

    // The 4-pixel splitter sits between the 41-pixel tree and the list at x 45, so dragging it
    // resizes the tree.
    SeSkinSplitter1 = Place(new TSeSkinSplitter(this), pnKey, 41, 0, 4, 424, alLeft);
    SeSkinSplitter1->Name = "SeSkinSplitter1";

    // The volume panel takes the bottom 67 pixels of pnKey (424 + 67 = 491), below the tree and
    // the list.
    pnVol = Place(new TPanel(this), pnKey, 0, 424, 350, 67, alBottom);
    pnVol->Name = "pnVol";
    pnVol->SetTabOrder(4);
    lbKeyName = Place(new TLabel(this), pnVol, 8, 8, 60, 13);
    lbKeyName->Name = "lbKeyName";
    lbKeyName->SetFont(SansSerif(11, fsBold));
    lbKeyName->SetCaption("lbKeyName");
    lbKeyFile = Place(new TLabel(this), pnVol, 8, 24, 60, 13);
    lbKeyFile->Name = "lbKeyFile";
    lbKeyFile->SetFont(SansSerif());
    lbKeyFile->SetCaption("lbKeyName");
    trVol = Place(new TSeSkinTrackBar(this), pnVol, 3, 36, 238, 28);
    trVol->Name = "trVol";
    trVol->SkinEngine = sseMain;
    trVol->SetMin(0);
    trVol->SetMax(100);
    trVol->SetTabOrder(0);
    trVol->OnChange = std::bind(&TfrmTirl::trVolChange, this, _1);

    // alClient makes the list fill the space left by the alLeft tree and splitter and the alBottom
    // volume panel.
    sslList = Place(new TListView(this), pnKey, 45, 0, 305, 424, alClient);
    sslList->Name = "sslList";
    sslList->SetViewStyle(vsReport);
    // The first column's caption names these checkboxes as loop flags.
    sslList->SetCheckboxes(true);
    sslList->SetRowSelect(true);
    sslList->SetReadOnly(true);
    sslList->SetMultiSelect(false);
    sslList->SetSmallImages(ilPlayList);
    sslList->PopupMenu = ssList;
    sslList->SetTabOrder(3);
    {
        struct
        {
            const char* caption;
            int width;
        } columns[] = {{"(Loop flag) Key", 90}, {"Volume(%)", 64}, {"Sounds", 350}};
        for (const auto& c : columns) {
            TListColumn* col = sslList->Columns().Add();
            col->SetCaption(c.caption);
            col->SetWidth(c.width);
        }
        // One row per slot in slot order, so row i is slot i; the loading dialog reads row i's
        // SubItems 0 as the volume and 1 as the sound path.
        for (int i = 0; i < kSlotCount; ++i) {
            TListItem* row = sslList->Items().Add();
            row->SetCaption(String("Key ") + pictures::kKeyNames[i]);
            row->SetImageIndex(i);
            // The two empty sub-items fill the Volume(%) and Sounds columns; both must exist
            // before their strings are read by index.
            row->SubItems.Add("");
            row->SubItems.Add("");
        }
    }
    // Click, double-click and selection change each go to their own handler; a selection change
    // also passes the item and whether it is selected.
    sslList->OnClick = std::bind(&TfrmTirl::sslList1Click, this, _1);
    sslList->OnDblClick = std::bind(&TfrmTirl::sslList1DblClick, this, _1);
    sslList->OnSelectItem = std::bind(&TfrmTirl::sslListSelectItem, this, _1, _2, _3);

    // The bottom bar.
    ssbBottom = Place(new TSeSkinGroupBox(this), this, 0, 519, 848, 42, alBottom);
    ssbBottom->Name = "ssbBottom";
    ssbBottom->SkinEngine = sseMain;
    ssbBottom->SetTabOrder(1);

    // Options is widened from BottomButton's 25 pixels to 75.
    ssbOptions = BottomButton(this, "ssbOptions", 8, 8, 0);
    ssbOptions->SetWidth(75);
    ssbOptions->SetCaption("Options");
    ssbOptions->OnClick = std::bind(&TfrmTirl::ssbOptionsClick, this, _1);

    btnSound = BottomButton(this, "btnSound", 96, 8, 2);
    btnSound->SetGlyph(pictures::Speaker(false));
    btnSound->OnClick = std::bind(&TfrmTirl::btnSoundClick, this, _1);

    // The bottom volume bar starts hidden and sits between the sound button (x 96 to 121) and the
    // mic button at x 233.
    tbVol = Place(new TSeSkinTrackBar(this), ssbBottom, 123, 4, 86, 28);
    tbVol->Name = "tbVol";
    tbVol->SkinEngine = sseMain;
    tbVol->SetVisible(false);
    tbVol->SetMin(0);
    tbVol->SetMax(100);
    tbVol->SetTabOrder(1);
    tbVol->OnChange = std::bind(&TfrmTirl::tbVolChange, this, _1);

    btnMic = BottomButton(this, "btnMic", 233, 8, 3);
    btnMic->SetVisible(false);
    btnMic->SetGlyph(pictures::Speaker(false));
    btnMic->OnClick = std::bind(&TfrmTirl::btnMicClick, this, _1);

    // The right-most bottom button, with the key-panel glyph.
    SeSkinButton1 = BottomButton(this, "SeSkinButton1", 465, 8, 4);
    SeSkinButton1->SetGlyph(pictures::PianoKeys());
    SeSkinButton1->OnClick = std::bind(&TfrmTirl::SeSkinButton1Click, this, _1);

    // The glyph stores of the two buttons.
    soundonImage = GlyphStore(this, "soundonImage", this, 72, 192, 33, pictures::Speaker(true));
    // soundonImage stores the crossed speaker and soundoffImage the plain one, while miconImage
    // stores the plain microphone and micoffImage the crossed one.
    soundoffImage = GlyphStore(this, "soundoffImage", this, 80, 200, 33, pictures::Speaker(false));
    miconImage = GlyphStore(this, "miconImage", SeSkinPanel1, 352, 296, 105, pictures::Microphone(false));
    micoffImage = GlyphStore(this, "micoffImage", SeSkinPanel1, 248, 296, 105, pictures::Microphone(true));

    // Applied after every control exists, so the style sheet reaches all of them.
    sseMain->Apply(this);

    // Form events are bound last, after every field is set, so FormCreate and the later handlers
    // find all the controls.
    OnCreate = std::bind(&TfrmTirl::FormCreate, this, _1);
    OnActivate = std::bind(&TfrmTirl::FormActivate, this, _1);
    OnClose = std::bind(&TfrmTirl::FormClose, this, _1, _2);
}
