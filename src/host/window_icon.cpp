#include "host/window_icon.h"

#include <array>

namespace {

constexpr int kSize = 64;
constexpr int kHeaderSize = 14 + 108;

constexpr void put32(std::array<uint8_t, QOR_WINDOW_ICON_BMP_SIZE> &b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}

// A disc in deep blue with a pale arrowhead pointing up: a craft seen from above.
constexpr uint32_t icon_pixel(int x, int y)
{
    int dx = 2 * x - (kSize - 1), dy = 2 * y - (kSize - 1);  // doubled, centred coordinates
    int r2 = dx * dx + dy * dy;
    if (r2 > (kSize - 2) * (kSize - 2)) return 0x00000000u;
    int top = y;  // y counts downward here
    int half_width = (top - 10) / 2;
    bool arrow = top >= 10 && top <= 50 && (dx < 0 ? -dx : dx) <= half_width * 2 &&
                 !(top > 40 && (dx < 0 ? -dx : dx) < (top - 40) * 2);
    if (arrow) return 0xFFE8F0FFu;
    if (r2 > (kSize - 8) * (kSize - 8)) return 0xFF7FA8D8u;
    return 0xFF12264Au;
}

constexpr std::array<uint8_t, QOR_WINDOW_ICON_BMP_SIZE> make_icon()
{
    std::array<uint8_t, QOR_WINDOW_ICON_BMP_SIZE> b{};
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, QOR_WINDOW_ICON_BMP_SIZE);
    put32(b, 10, kHeaderSize);
    put32(b, 14, 108);    // BITMAPV4HEADER
    put32(b, 18, kSize);  // width
    put32(b, 22, kSize);  // height, bottom-up
    b[26] = 1;            // planes
    b[28] = 32;           // bits per pixel
    put32(b, 30, 3);      // BI_BITFIELDS
    put32(b, 34, kSize * kSize * 4);
    put32(b, 38, 2835);
    put32(b, 42, 2835);
    put32(b, 54, 0x00FF0000u);  // red mask
    put32(b, 58, 0x0000FF00u);  // green mask
    put32(b, 62, 0x000000FFu);  // blue mask
    put32(b, 66, 0xFF000000u);  // alpha mask
    put32(b, 70, 0x73524742u);  // 'sRGB'
    for (int row = 0; row < kSize; ++row) {
        int y = kSize - 1 - row;
        for (int x = 0; x < kSize; ++x) put32(b, kHeaderSize + (row * kSize + x) * 4, icon_pixel(x, y));
    }
    return b;
}

}  // namespace

constinit const std::array<uint8_t, QOR_WINDOW_ICON_BMP_SIZE> qor_window_icon_bmp = make_icon();
