#pragma once
#include "vcl/forms.h"

class TSeSkinEngine;
class TSeSkinForm;
class TSeSkinGroupBox;
class TSeSkinLabel;
class TSeSkinEdit;
class TSeSkinEditButton;
class TSeSkinButton;
class TOpenDialog;

// Edits a sound entry's name and file path; OK needs both.
class TfrmItemEdit : public TForm
{
public:
    explicit TfrmItemEdit(TComponent* AOwner);

    TSeSkinGroupBox* SeSkinGroupBox1;
    TSeSkinLabel* SeSkinLabel1;
    TSeSkinEdit* edtSoundName;
    TSeSkinLabel* SeSkinLabel2;
    TSeSkinEditButton* edtSoundPath;
    TSeSkinButton* SeSkinButton1;
    TSeSkinButton* SeSkinButton2;
    TOpenDialog* od;
    TSeSkinForm* SeSkinForm1;

    void FormActivate(TObject* Sender);
    void edtSoundPathButtonClick(TObject* Sender);
    void SeSkinButton1Click(TObject* Sender);
    void SeSkinButton2Click(TObject* Sender);

private:
    void InitializeComponent(TSeSkinEngine* skin); // the stored form data, skinned by `skin`
};

extern TfrmItemEdit* frmItemEdit;
