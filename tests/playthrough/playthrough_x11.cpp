/*
 * Feeds keyboard and pointer input to an X display through XTest and reads the root window back as
 * pixels. Open must succeed before the input and capture calls, since they pass display_ straight
 * to Xlib. Tap, Type and Click are built from Key and Button, which send a press or release and
 * then pause in Flush.
 */
#include "playthrough/playthrough_x11.h"

#include <ctype.h>
#include <time.h>

// Last: Xlib's macros (None, Bool, Status) clash with names in other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace playthrough {

static Display *dpy(void *d) { return (Display *)d; }

XDriver::~XDriver()
{
    if (display_) XCloseDisplay(dpy(display_));
}

int XDriver::Open(std::string *error)
{
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        *error = "no X display to drive";
        return 0;
    }
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(dpy(display_), &event_base, &error_base, &major, &minor)) {
        *error = "the X display has no XTest extension";
        return 0;
    }
    return 1;
}

// Events a little apart, so the program sees each one on a frame of its own.
void XDriver::Flush(int pause_ms)
{
    XFlush(dpy(display_));
    // The whole pause goes into the nanosecond field, which must stay below one second, so
    // pause_ms has to be under 1000.
    struct timespec t = {0, (long)pause_ms * 1000000L};
    nanosleep(&t, nullptr);
}

void XDriver::Key(const char *keysym, int down)
{
    const KeyCode code = XKeysymToKeycode(dpy(display_), XStringToKeysym(keysym));
    // An unknown keysym name, or one the keyboard map lacks, gives keycode 0 and no event.
    if (!code) return;
    XTestFakeKeyEvent(dpy(display_), code, down ? True : False, CurrentTime);
    Flush(40);
}

void XDriver::Tap(const char *keysym, const std::vector<const char *> &modifiers)
{
    for (const char *m : modifiers) Key(m, 1);
    Key(keysym, 1);
    Key(keysym, 0);
    // Modifiers are released in reverse order, so the first one pressed is the last one let go.
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) Key(*m, 0);
}

void XDriver::Type(const std::string &text)
{
    for (char c : text) {
        char name[2] = {c, 0};
        if (c == ' ') {
            Tap("space");
        } else if (isupper((unsigned char)c)) {
            Tap(name, {"Shift_L"});
        } else {
            Tap(name);
        }
    }
}

void XDriver::MoveTo(int x, int y)
{
    // Screen -1 means the screen the pointer is on now.
    XTestFakeMotionEvent(dpy(display_), -1, x, y, CurrentTime);
    Flush(60);
}

void XDriver::MoveBy(int dx, int dy)
{
    if (!dx && !dy) return;
    XTestFakeRelativeMotionEvent(dpy(display_), dx, dy, CurrentTime);
    Flush(20);
}

void XDriver::Button(int button, int down)
{
    XTestFakeButtonEvent(dpy(display_), (unsigned)button, down ? True : False, CurrentTime);
    Flush(60);
}

void XDriver::Click(int button)
{
    Button(button, 1);
    Button(button, 0);
}

// Scales one colour field to 0..255 whatever its width. With mask 0xF800 the shift is 11 and the
// mask becomes 31, so a field of 31 gives 255 and 16 gives 131.
static uint32_t channel(unsigned long pixel, unsigned long mask)
{
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return (uint32_t)(((pixel >> shift) & mask) * 255 / mask);
}

int XDriver::Capture(std::vector<uint32_t> *pixels, int *width, int *height)
{
    Display *d = dpy(display_);
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a = {};
    if (!XGetWindowAttributes(d, root, &a)) return 0;
    XImage *image = XGetImage(d, root, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!image) return 0;
    pixels->resize((size_t)a.width * (size_t)a.height);
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            const unsigned long p = XGetPixel(image, x, y);
            (*pixels)[(size_t)y * (size_t)a.width + (size_t)x] =
                channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 | channel(p, image->blue_mask);
        }
    // The image belongs to the caller of XGetImage and is freed once its pixels are copied.
    XDestroyImage(image);
    *width = a.width;
    *height = a.height;
    return 1;
}

}  // namespace playthrough
