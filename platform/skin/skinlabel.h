#pragma once
#include "vcl/stdctrls.h"

class TSeSkinEngine;

// A transparent label with the skin object "Label".
class TSeSkinLabel : public TLabel
{
public:
    explicit TSeSkinLabel(TComponent* AOwner);

    TSeSkinEngine* SkinEngine = nullptr;
};
