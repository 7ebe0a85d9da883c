// Preloaded into a program that bench_app_startup runs under callgrind: the first time the
// program puts pixels on the window titled $TIRL_BENCH_FIRST_FLUSH (Qt's backing store does
// this with a shared-memory put, or a copy from its pixmap), the hook lets that one through
// and ends the process, so callgrind's totals are the cost of everything up to that drawing.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <xcb/xcb.h>

typedef xcb_void_cookie_t (*ShmPut)(xcb_connection_t*, xcb_drawable_t, xcb_gcontext_t, uint16_t, uint16_t,
                                    uint16_t, uint16_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t,
                                    uint8_t, uint8_t, uint32_t, uint32_t);
typedef xcb_void_cookie_t (*CopyArea)(xcb_connection_t*, xcb_drawable_t, xcb_drawable_t, xcb_gcontext_t,
                                      int16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t);

enum
{
    kRemembered = 16
};
static xcb_drawable_t others[kRemembered];
static int otherCount;

static int IsTarget(xcb_connection_t* c, xcb_drawable_t d)
{
    const char* title = getenv("TIRL_BENCH_FIRST_FLUSH");
    if (!title)
        return 0;
    for (int i = 0; i < otherCount; ++i)
        if (others[i] == d)
            return 0;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, d, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), 0);
    int match = 0;
    if (r) {
        size_t n = (size_t)xcb_get_property_value_length(r);
        match = n == strlen(title) && memcmp(xcb_get_property_value(r), title, n) == 0;
        free(r);
    }
    if (!match && otherCount < kRemembered)
        others[otherCount++] = d;
    return match;
}

static void End(xcb_connection_t* c)
{
    xcb_flush(c);
    _exit(0);
}

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, xcb_drawable_t d, xcb_gcontext_t gc, uint16_t tw,
                                    uint16_t th, uint16_t sx, uint16_t sy, uint16_t sw, uint16_t sh,
                                    int16_t dx, int16_t dy, uint8_t depth, uint8_t format, uint8_t send,
                                    uint32_t seg, uint32_t offset)
{
    ShmPut real = (ShmPut)dlsym(RTLD_NEXT, "xcb_shm_put_image");
    if (!real) {
        // Qt's xcb plugin is opened with local symbols, and libxcb-shm with it.
        void* shm = dlopen("libxcb-shm.so.0", RTLD_LAZY | RTLD_NOLOAD);
        real = shm ? (ShmPut)dlsym(shm, "xcb_shm_put_image") : 0;
    }
    if (!real)
        End(c);
    xcb_void_cookie_t cookie =
        real(c, d, gc, tw, th, sx, sy, sw, sh, dx, dy, depth, format, send, seg, offset);
    if (IsTarget(c, d))
        End(c);
    return cookie;
}

xcb_void_cookie_t xcb_copy_area(xcb_connection_t* c, xcb_drawable_t src, xcb_drawable_t dst,
                                xcb_gcontext_t gc, int16_t sx, int16_t sy, int16_t dx, int16_t dy, uint16_t w,
                                uint16_t h)
{
    CopyArea real = (CopyArea)dlsym(RTLD_NEXT, "xcb_copy_area");
    xcb_void_cookie_t cookie = real(c, src, dst, gc, sx, sy, dx, dy, w, h);
    if (IsTarget(c, dst))
        End(c);
    return cookie;
}
