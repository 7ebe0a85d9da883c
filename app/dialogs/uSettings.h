#pragma once
#include "vcl/forms.h"

class TSeSkinEngine;
class TSeSkinForm;
class TSeSkinPanel;
class TSeSkinGroupBox;
class TSeSkinEditButton;
class TSeSkinCheckBox;
class TSeSkinButton;
class TOpenDialog;

// The settings dialog: start with Windows, minimise at start, the player-interface movie
// and the hidden sounds-to-microphone flag. OK applies and saves them itself.
class TfrmSettings : public TForm
{
public:
    explicit TfrmSettings(TComponent* AOwner);

    TSeSkinPanel* SeSkinPanel1;
    TSeSkinGroupBox* SeSkinGroupBox2;
    TSeSkinEditButton* edtPlayerInterface;
    TSeSkinGroupBox* SeSkinGroupBox3;
    TSeSkinCheckBox* cbAutoRun;
    TSeSkinCheckBox* cbMinimize;
    TSeSkinGroupBox* SeSkinGroupBox1;
    TSeSkinCheckBox* cbSoundtomic;
    TSeSkinButton* SeSkinButton1;
    TSeSkinButton* SeSkinButton2;
    TOpenDialog* od;
    TSeSkinForm* SeSkinForm1;

    void FormCreate(TObject* Sender);
    void edtPlayerInterfaceButtonClick(TObject* Sender);
    void SeSkinButton1Click(TObject* Sender);

private:
    void InitializeComponent(TSeSkinEngine* skin); // the stored form data, skinned by `skin`
};

extern TfrmSettings* frmSettings;
