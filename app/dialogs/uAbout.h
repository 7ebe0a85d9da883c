#pragma once
#include "vcl/forms.h"

class TSeSkinEngine;
class TSeSkinForm;
class TSeSkinLabel;
class TSeSkinButton;
class TBevel;
class TLabel;

// The about box: the product line, the notices, and links to the web site and to a
// support mail.
class TfrmAbout : public TForm
{
public:
    explicit TfrmAbout(TComponent* AOwner);

    TSeSkinForm* SeSkinForm1;
    TSeSkinLabel* SeSkinLabel1;
    TBevel* Bevel1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label3;
    TSeSkinButton* SeSkinButton1;

    void Label3Click(TObject* Sender);
    void Label5Click(TObject* Sender);

private:
    void InitializeComponent(TSeSkinEngine* skin); // the stored form data, skinned by `skin`
};

extern TfrmAbout* frmAbout;
