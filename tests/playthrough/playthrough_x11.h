// Real input events and screenshots on the display the program runs on, through XTest and the
// root window (Xlib stays in its own file: its macros clash with ordinary names).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace playthrough {

class XDriver {
   public:
    XDriver() = default;
    ~XDriver();
    XDriver(const XDriver &) = delete;
    XDriver &operator=(const XDriver &) = delete;
    // Connects to DISPLAY; 0 with the reason when there is no display or no XTest.
    int Open(std::string *error);
    // Presses and releases the key of an X keysym name ("Return", "space", "a"), holding the
    // modifier keysym names in `modifiers` around it.
    void Tap(const char *keysym, const std::vector<const char *> &modifiers = {});
    // Presses (1) or releases (0) a key.
    void Key(const char *keysym, int down);
    // Types printable ASCII text one key at a time, with Shift for the characters that need it.
    void Type(const std::string &text);
    void MoveTo(int x, int y);
    // Moves the pointer by (dx, dy) as a mouse does, for a program that holds it captured.
    void MoveBy(int dx, int dy);
    void Click(int button = 1);
    void Button(int button, int down);
    // The whole screen, 0xRRGGBB row by row; 1 when read.
    int Capture(std::vector<uint32_t> *pixels, int *width, int *height);

   private:
    void Flush(int pause_ms);
    void *display_ = nullptr;
};

}  // namespace playthrough
