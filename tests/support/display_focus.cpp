// The keyboard focus on a test's private display, set through a connection of the test's own
// (Xlib stays out of the other support files: its macros clash with ordinary names).
#include "support/test_support.h"

#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>
// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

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

int PrivateDisplay::Focus(bool program)
{
    if (!ok()) return 0;
    if (!x_display_) x_display_ = XOpenDisplay(nullptr);
    Display *d = (Display *)x_display_;
    if (!d) return 0;
    Window target = 0;
    if (program) {
        SDL_Window *window = g_kelvo.window;
        if (!window) return 0;
        target = (Window)SDL_GetNumberProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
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

}  // namespace velmora_test
