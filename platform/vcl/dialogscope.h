#pragma once

// Holds a dialog for the code that opened it: when the scope ends, also by an error that
// passes through, the dialog is freed and its global instance variable cleared.
template <class T> class DialogScope
{
public:
    explicit DialogScope(T*& global) : global_(global) {}
    ~DialogScope()
    {
        delete global_;
        global_ = nullptr;
    }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

private:
    T*& global_;
};
