#pragma once
#include "vcl/forms.h"

class TSeSkinEngine;
class TSeSkinForm;
class TSeSkinLabel;
class TSeSkinProgressBar;
class TTimer;

// Hands the twenty key slots to the movie, one a tick, while the bar fills; then the
// twenty volumes, and it closes itself.
class TfrmLoading : public TForm
{
public:
    explicit TfrmLoading(TComponent* AOwner);

    TSeSkinForm* SeSkinForm1;
    TSeSkinLabel* SeSkinLabel1;
    TSeSkinProgressBar* ssp;
    TTimer* Timer1;

    int tickCount = 0;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Timer1Timer(TObject* Sender);

private:
    void InitializeComponent(TSeSkinEngine* skin); // the stored form data, skinned by `skin`
    bool ticking_ = false;
};

extern TfrmLoading* frmLoading;
