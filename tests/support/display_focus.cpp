// The keyboard focus on a test's private display and what its window shows, through a connection
// of the test's own (Xlib stays out of the other support files: its macros clash with ordinary
// names).
#include "support/test_support.h"

#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>
// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/kelvo.h"

namespace velmora_test {

void CloseFocusConnection(void *display)
{
    if (display) XCloseDisplay((Display *)display);
}

int CountRefusedDisplayConnections(int threads, int rounds)
{
    XInitThreads();
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([&] {
            for (int r = 0; r < rounds; r++) {
                Display *d = XOpenDisplay(nullptr);
                if (!d) {
                    refused++;
                    continue;
                }
                XCloseDisplay(d);
            }
        });
    }
    for (std::thread &w : workers) w.join();
    return refused.load();
}

static Window program_window(void)
{
    SDL_Window *window = g_kelvo.window;
    if (!window) return 0;
    return (Window)SDL_GetNumberProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
}

static Display *connection(void **x_display)
{
    if (!*x_display) *x_display = XOpenDisplay(nullptr);
    return (Display *)*x_display;
}

int PrivateDisplay::Focus(bool program)
{
    if (!ok()) return 0;
    Display *d = connection(&x_display_);
    if (!d) return 0;
    Window target = 0;
    if (program) {
        target = program_window();
    } else {
        if (!own_window_) {
            own_window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 64, 64, 0, 0, 0);
            XSelectInput(d, own_window_, StructureNotifyMask);
            XMapRaised(d, own_window_);
            // Focus on a window that is not yet viewable is an X error, which ends the process.
            XEvent event;
            do XWindowEvent(d, own_window_, StructureNotifyMask, &event);
            while (event.type != MapNotify);
        }
        target = own_window_;
    }
    if (!target) return 0;
    XSetInputFocus(d, target, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    return 1;
}

// A window not (yet) viewable answers XGetImage with an error, whose default handler ends the
// process: the error is noted and the capture reports failure instead.
static int s_captureFailed;
static int note_capture_error(Display *, XErrorEvent *)
{
    s_captureFailed = 1;
    return 0;
}

static int channel(unsigned long pixel, unsigned long mask)
{
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1)) mask >>= 1, shift++;
    return (int)(((pixel >> shift) & mask) * 255 / mask);
}

int PrivateDisplay::CaptureWindow(std::vector<uint32_t> *pixels, int *width, int *height)
{
    if (!ok() || !pixels) return 0;
    Display *d = connection(&x_display_);
    const Window w = program_window();
    if (!d || !w) return 0;
    XSync(d, False);
    s_captureFailed = 0;
    int (*previous)(Display *, XErrorEvent *) = XSetErrorHandler(note_capture_error);
    XWindowAttributes a = {};
    XImage *image = nullptr;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width > 0 && a.height > 0)
        image = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    XSync(d, False);
    XSetErrorHandler(previous);
    if (!image || s_captureFailed) {
        if (image) XDestroyImage(image);
        return 0;
    }
    pixels->resize((size_t)a.width * (size_t)a.height);
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            const unsigned long p = XGetPixel(image, x, y);
            (*pixels)[(size_t)y * (size_t)a.width + (size_t)x] =
                (uint32_t)(channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                           channel(p, image->blue_mask));
        }
    }
    XDestroyImage(image);
    if (width) *width = a.width;
    if (height) *height = a.height;
    return 1;
}

}  // namespace velmora_test
