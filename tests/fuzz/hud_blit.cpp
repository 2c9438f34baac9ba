// The software HUD's blitters and cockpit-mask builder on arbitrary sprites, sizes, positions and
// clips: nothing is read past the sprite's payload, nothing is written outside the clip, and the
// mask stream stays inside its buffer.
//
// Input: flags (bit 0 type 23, bit 1 bottom-up rows, bit 2 a blend table, bit 3 the direct
// blitter without rejection), width, height, x and y (signed 16-bit), the clip's left, top, right
// and bottom (bytes), then the sprite's row data.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "flight/flight_view.h"
#include "formats/dat_writer.h"
#include "gamedata/sprite_resource.h"
#include "hud/hud.h"

namespace {

const int32_t kWidth = 40, kHeight = 30, kGuard = 8;
const uint16_t kFill = 0x1234, kGuardValue = 0xA5A5;

int16_t s16(const uint8_t *p) { return (int16_t)(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 11) return 0;
    const uint8_t flags = data[0];
    const uint16_t width = data[1], height = data[2];
    const int16_t x = s16(data + 3), y = s16(data + 5);

    // The sprite record exactly as long as its payload, then its 16-colour palette.
    formats::DatImage image;
    image.kind = (flags & 1) ? 23 : 7;
    image.width = width, image.height = height;
    image.palette.assign(16 * 3, 0);
    image.raw_rows.assign(data + 11, data + size);
    if (image.raw_rows.empty()) image.raw_rows.push_back(0);
    std::vector<uint8_t> record = formats::DatImageRecord(image);
    for (int i = 0; i < 16; ++i) record.insert(record.end(), {(uint8_t)(i * 17), (uint8_t)(0xF0 | i)});
    std::vector<uint8_t> sprite(record);  // its own allocation, so an overread is caught
    Hud_SetCurrentImage((const SpriteRecord *)sprite.data());

    static std::vector<uint16_t> table;
    if (table.empty()) {
        table.resize(HUD_BLEND_TABLE_ENTRIES);
        Hud_BuildBlendTable(table.data(), 0);
    }
    g_curImageBlendLut = (flags & 4) ? table.data() : nullptr;

    // A target inside guard pixels; the clip lies inside the target.
    const int32_t pitch = kWidth + 2 * kGuard;
    std::vector<uint16_t> pixels((size_t)pitch * (kHeight + 2 * kGuard), kGuardValue);
    for (int32_t r = 0; r < kHeight; ++r)
        for (int32_t c = 0; c < kWidth; ++c) pixels[(size_t)(r + kGuard) * pitch + kGuard + c] = kFill;
    HudDrawTarget t = {};
    t.pixels = (uint8_t *)&pixels[(size_t)kGuard * pitch + kGuard];
    t.width = t.rowLength = kWidth, t.height = t.height2 = kHeight;
    t.lastColumn = t.lastColumn2 = kWidth - 1, t.lastRow = t.lastRow2 = kHeight - 1;
    t.clipLeft = data[7] % (kWidth + 1), t.clipTop = data[8] % (kHeight + 1);
    t.clipRight = data[9] % (kWidth + 1), t.clipBottom = data[10] % (kHeight + 1);
    t.bitsPerPixel = 16, t.bytesPerPixel = 2, t.pitch = pitch * 2;
    t.rowOrder = (flags & 2) ? 0 : 1;
    g_drawTarget = &t;
    if (flags & 8) {
        // Without the rejection the row and run clipping alone keep the writes inside.
        if (flags & 1)
            Hud_BlitSpriteType23(x, y);
        else
            Hud_BlitSpriteType7(x, y);
    } else {
        Hud_DrawImageToDIB(x, y);
    }
    for (int32_t r = -kGuard; r < kHeight + kGuard; ++r) {
        for (int32_t c = -kGuard; c < kWidth + kGuard; ++c) {
            const uint16_t v = pixels[(size_t)(r + kGuard) * pitch + kGuard + c];
            const int inside = r >= 0 && r < kHeight && c >= 0 && c < kWidth;
            if (!inside && v != kGuardValue) abort();
            const int32_t row = t.rowOrder == 1 ? r : kHeight - 1 - r;
            const int in_clip = inside && c >= t.clipLeft && c < t.clipRight && row >= t.clipTop && row < t.clipBottom;
            if (inside && !in_clip && v != kFill) abort();
        }
    }
    g_drawTarget = &g_defaultHudDrawTarget;

    // The same sprite as a cockpit cover on a small screen.
    const int16_t saved_w = g_screenWidth, saved_h = g_screenHeight;
    g_screenWidth = kWidth, g_screenHeight = kHeight;
    std::vector<uint8_t> bitmap((size_t)kWidth * kHeight, 0);
    std::vector<uint8_t> stream((size_t)Hud_MaskStreamCapacity(kWidth, kHeight), 0);
    g_cockpitMaskBitmap = bitmap.data();
    g_cockpitMaskRle = stream.data();
    g_cockpitMaskRleCapacity = (int32_t)stream.size();
    Hud_MarkCockpitMask(x, y, 1);
    Hud_CompressMask();
    if (g_cockpitMaskRleSize < 0 || g_cockpitMaskRleSize > g_cockpitMaskRleCapacity) abort();
    for (uint8_t b : bitmap)
        if (b > 1) abort();
    g_cockpitMaskBitmap = g_cockpitMaskRle = nullptr;
    g_cockpitMaskRleSize = g_cockpitMaskRleCapacity = 0;
    g_screenWidth = saved_w, g_screenHeight = saved_h;
    Hud_SetCurrentImage(nullptr);
    g_curImageBlendLut = nullptr;
    return 0;
}
