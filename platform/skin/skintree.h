#pragma once
#include "vcl/comctrls.h"

class TSeSkinEngine;

// The class library's tree view drawn with the skin object "ListBox".
class TSeSkinSTreeView : public TTreeView
{
public:
    explicit TSeSkinSTreeView(TComponent* AOwner);

    TSeSkinEngine* SkinEngine = nullptr;
};
