// The program's window icon: a 64x64 32-bit BMP (BITMAPV4HEADER, bottom-up) of its own making.
#pragma once

#include <stdint.h>

#include <array>

#define QOR_WINDOW_ICON_BMP_SIZE 16506
extern const std::array<uint8_t, QOR_WINDOW_ICON_BMP_SIZE> qor_window_icon_bmp;
