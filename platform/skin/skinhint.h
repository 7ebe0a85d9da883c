#pragma once
#include "vcl/classes.h"

class TSeSkinEngine;

// The program's tooltips: while active they take the skin's "Hint" look.
class TSeSkinHint : public TComponent
{
public:
    explicit TSeSkinHint(TComponent* AOwner);
    ~TSeSkinHint() override;

    bool Active() const { return active_; }
    void SetActive(bool v);
    String SkinObject = "Hint";

    TSeSkinEngine* SkinEngine = nullptr;

private:
    bool active_ = false;
};
