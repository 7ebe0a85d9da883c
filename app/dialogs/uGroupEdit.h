#pragma once
#include "vcl/forms.h"

class TSeSkinEngine;
class TSeSkinForm;
class TSeSkinGroupBox;
class TSeSkinLabel;
class TSeSkinEdit;
class TSeSkinButton;

// Edits a group's caption; OK needs one.
class TfrmGroupEdit : public TForm
{
public:
    explicit TfrmGroupEdit(TComponent* AOwner);

    TSeSkinGroupBox* SeSkinGroupBox1;
    TSeSkinLabel* SeSkinLabel1;
    TSeSkinEdit* edtGroupName;
    TSeSkinButton* SeSkinButton1;
    TSeSkinButton* SeSkinButton2;
    TSeSkinForm* SeSkinForm1;

    void FormActivate(TObject* Sender);
    void SeSkinButton1Click(TObject* Sender);
    void SeSkinButton2Click(TObject* Sender);

private:
    void InitializeComponent(TSeSkinEngine* skin); // the stored form data, skinned by `skin`
};

extern TfrmGroupEdit* frmGroupEdit;
