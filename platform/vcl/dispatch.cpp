/*
 * Runs an event handler and catches every exception: a standard one goes to the application's
 * error box, or to stderr when no application exists, and any other is shown as an unknown error.
 */
#include "vcl/dispatch.h"

#include "vcl/application.h"

#include <cstdio>

namespace tirl::vcl {
bool Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        if (Application)
            Application->ShowException(e);
        else
            std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        Exception e("Unknown error");
        if (Application)
            Application->ShowException(e);
    }
    return false;
}
} // namespace tirl::vcl
