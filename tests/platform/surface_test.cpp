// CPU pixel surfaces: layouts, lock state, generation, colour key, palette and frame views.
#include <SDL3/SDL_surface.h>
#include <gtest/gtest.h>
#include <string.h>

#include "platform/surface.h"
#include "platform/window.h"

namespace {

// Exercises the CPU surfaces through their public calls, looking into the wrapped SDL surface
// where the layout or key matters. The thread running through the tests is the generation counter:
// it starts at 1 and goes up by one for a clear, a blit, a palette change or the unlock that ends
// a lock, but not for a colour key change. Direct pixel access goes through Lock and Unlock on
// surfaces created as lockable, and the frame view exposes the same pixels along with the
// generation and palette.
TEST(Surface, CreationAcrossLayoutsAndRefusals)
{
    // Indexed by format number; entry 0 is a filler, as format 0 is refused below.
    const int bpp[8] = {0, 8, 16, 16, 32, 32, 32, 32};
    for (KelvoPixelFormat f = 1; f <= 7; ++f) {
        SCOPED_TRACE(f);
        KelvoSurface *s = nullptr;
        ASSERT_EQ(KelvoSurface_Create(5, 3, f, KELVO_SURFACE_LOCKABLE, &s), 1);
        EXPECT_EQ(KelvoSurface_GetWidth(s), 5);
        EXPECT_EQ(KelvoSurface_GetHeight(s), 3);
        EXPECT_EQ(KelvoSurface_GetBpp(s), bpp[f]);
        // At least, not exactly, because rows may be padded: five 16-bit pixels need 10 bytes.
        EXPECT_GE(KelvoSurface_GetPitch(s), 5 * bpp[f] / 8);
        EXPECT_EQ(KelvoSurface_GetFormat(s), f);
        EXPECT_EQ(KelvoSurface_GetGeneration(s), 1u);
        KelvoFrameView view;
        ASSERT_EQ(KelvoSurface_GetFrameView(s, &view), 1);
        EXPECT_EQ(view.generation, 1u);
        // Null for the 8-bit layout too, since no palette has been set yet.
        EXPECT_EQ(view.palette, nullptr);
        EXPECT_EQ(view.bits_per_pixel, bpp[f]);
        EXPECT_EQ(view.color_encoding, 0);
        // The view points at the surface's own pixels rather than a copy, so it must not be used
        // after the destroy.
        EXPECT_EQ(view.pixels, s->surface->pixels);
        KelvoSurface_Destroy(s);
    }
    // Starts as a non-null junk value, so finding null afterwards proves that the failed create
    // wrote to it.
    KelvoSurface *s = (KelvoSurface *)1;
    EXPECT_EQ(KelvoSurface_Create(5, 3, 0, 0, &s), 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(KelvoSurface_Create(5, 3, 8, 0, &s), 0);
    EXPECT_EQ(KelvoSurface_Create(0, 3, 1, 0, &s), 0);
    EXPECT_EQ(KelvoSurface_Create(5, -1, 1, 0, &s), 0);
    EXPECT_EQ(KelvoSurface_Create(5, 3, 1, 0, nullptr), 0);
    // Null is accepted everywhere.
    KelvoSurface_Destroy(nullptr);
    EXPECT_EQ(KelvoSurface_Lock(nullptr, nullptr), nullptr);
    KelvoSurface_Unlock(nullptr);
    EXPECT_EQ(KelvoSurface_Clear(nullptr, 0), 0);
    EXPECT_EQ(KelvoSurface_GetGeneration(nullptr), 0u);
    EXPECT_EQ(KelvoSurface_GetFrameView(nullptr, nullptr), 0);
}

TEST(Surface, LockingAndGeneration)
{
    KelvoSurface *plain = nullptr, *lockable = nullptr;
    ASSERT_EQ(KelvoSurface_Create(4, 4, KELVO_PIXEL_FORMAT_RGB565, 0, &plain), 1);
    ASSERT_EQ(KelvoSurface_Create(4, 4, KELVO_PIXEL_FORMAT_RGB565, KELVO_SURFACE_LOCKABLE, &lockable), 1);
    // Without the lockable flag there is no pixel access, and null is the answer.
    EXPECT_EQ(KelvoSurface_Lock(plain, nullptr), nullptr);
    EXPECT_EQ(KelvoSurface_Clear(plain, 0x1234), 1);  // not lockable, but can be cleared
    EXPECT_EQ(KelvoSurface_GetGeneration(plain), 2u);

    KelvoSurface_Unlock(lockable);  // not locked: nothing changes
    EXPECT_EQ(KelvoSurface_GetGeneration(lockable), 1u);
    int32_t pitch = 0;
    uint16_t *px = (uint16_t *)KelvoSurface_Lock(lockable, &pitch);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(pitch, KelvoSurface_GetPitch(lockable));
    EXPECT_EQ(KelvoSurface_IsLocked(lockable), 1);
    EXPECT_EQ(KelvoSurface_Lock(lockable, nullptr), px);  // again: same pixels, no nesting
    px[0] = 0xBEEF;
    // One unlock ends the lock however often it was taken, and raises the generation once, from 1
    // to 2.
    KelvoSurface_Unlock(lockable);
    EXPECT_EQ(KelvoSurface_IsLocked(lockable), 0);
    EXPECT_EQ(KelvoSurface_GetGeneration(lockable), 2u);
    // Already unlocked, so a second unlock must not count as another change.
    KelvoSurface_Unlock(lockable);
    EXPECT_EQ(KelvoSurface_GetGeneration(lockable), 2u);

    // On a 4x4 surface this leaves columns and rows 1 to 3.
    KelvoRect r = {1, 1, 10, 10};  // clipped to the surface
    EXPECT_EQ(KelvoSurface_ClearRect(lockable, &r, 0x0F0F), 1);
    EXPECT_EQ(KelvoSurface_GetGeneration(lockable), 3u);
    px = (uint16_t *)KelvoSurface_Lock(lockable, &pitch);
    EXPECT_EQ(px[0], 0xBEEF);
    // The pitch is in bytes, so half of it steps one row of 16-bit pixels. This is row 3, column
    // 3, the last pixel inside the clipped rectangle; pixel 0 lies outside and keeps its value.
    EXPECT_EQ(px[pitch / 2 * 3 + 3], 0x0F0F);
    KelvoSurface_Unlock(lockable);
    KelvoSurface_Destroy(plain);
    KelvoSurface_Destroy(lockable);
}

TEST(Surface, ColourKeyedBlits)
{
    KelvoSurface *src = nullptr, *dst = nullptr;
    ASSERT_EQ(
        KelvoSurface_Create(2, 1, KELVO_PIXEL_FORMAT_RGB565, KELVO_SURFACE_LOCKABLE | KELVO_SURFACE_COLOR_KEY, &src),
        1);
    EXPECT_EQ(KelvoSurface_HasColorKey(src), 1);
    // The flag alone turns keying on, with 0 as the key until one is set.
    EXPECT_EQ(KelvoSurface_GetColorKey(src), 0u);
    ASSERT_EQ(KelvoSurface_Create(2, 1, KELVO_PIXEL_FORMAT_RGB565, KELVO_SURFACE_LOCKABLE, &dst), 1);
    ASSERT_EQ(KelvoSurface_SetColorKey(src, 1, 0xF800), 1);
    uint32_t generation = KelvoSurface_GetGeneration(src);
    EXPECT_EQ(generation, 1u);  // setting a key changes no pixels
    uint16_t *s = (uint16_t *)KelvoSurface_Lock(src, nullptr);
    s[0] = 0xF800;  // the key
    s[1] = 0x07E0;
    KelvoSurface_Unlock(src);

    // Fills the target with blue first, so a skipped pixel shows as 0x001F and a copied one as
    // red. The second pixel is green, never matches the key, and must arrive either way; the first
    // is returned for the caller to judge.
    auto fill_and_blit = [&](uint32_t flags) {
        KelvoSurface_Clear(dst, 0x001F);
        EXPECT_EQ(KelvoSurface_Blit(dst, 0, 0, src, nullptr, flags), 1);
        uint16_t *d = (uint16_t *)KelvoSurface_Lock(dst, nullptr);
        uint16_t first = d[0];
        EXPECT_EQ(d[1], 0x07E0);
        KelvoSurface_Unlock(dst);
        return first;
    };
    EXPECT_EQ(fill_and_blit(1), 0x001F);                // the key pixel is skipped
    EXPECT_EQ(fill_and_blit(0), 0xF800);                // without bit 0 it is copied
    // A blit that ignores the key must not leave it switched off on the source.
    EXPECT_TRUE(SDL_SurfaceHasColorKey(src->surface));  // and the source is still keyed
    EXPECT_EQ(KelvoSurface_HasColorKey(src), 1);

    ASSERT_EQ(KelvoSurface_SetColorKey(src, 0, 0), 1);
    EXPECT_EQ(KelvoSurface_GetFlags(src) & KELVO_SURFACE_COLOR_KEY, 0u);
    EXPECT_EQ(fill_and_blit(1), 0xF800);  // asked for, but the source has none
    KelvoRect part = {1, 0, 1, 1};
    // Taken just before the blit, because the clears and blits above have already moved the
    // counter.
    uint32_t before = KelvoSurface_GetGeneration(dst);
    EXPECT_EQ(KelvoSurface_Blit(dst, 0, 0, src, &part, 0), 1);
    EXPECT_EQ(KelvoSurface_GetGeneration(dst), before + 1);
    KelvoSurface_Destroy(src);
    KelvoSurface_Destroy(dst);
}

TEST(Surface, PaletteCopyAndView)
{
    KelvoSurface *s = nullptr;
    ASSERT_EQ(KelvoSurface_Create(2, 2, KELVO_PIXEL_FORMAT_INDEX8, 0, &s), 1);
    uint8_t colours[16][4];
    for (int i = 0; i < 16; ++i) {
        colours[i][0] = (uint8_t)(i + 1);
        colours[i][1] = 2;
        colours[i][2] = 3;
        colours[i][3] = 255;
    }
    // Setting a palette counts as a change of content, hence generation 2 below.
    ASSERT_EQ(KelvoSurface_SetPalette(s, colours, 16), 1);
    EXPECT_EQ(KelvoSurface_GetGeneration(s), 2u);
    KelvoFrameView view;
    KelvoSurface_GetFrameView(s, &view);
    ASSERT_NE(view.palette, nullptr);
    // Entries are 4 bytes, so entry 15 starts at byte 60, and its first byte was set to 15 + 1.
    EXPECT_EQ(view.palette[15 * 4], 16);
    // The view offers all 256 entries although 16 were given; bytes 64 to 1023 must be zero rather
    // than leftovers.
    for (int i = 16 * 4; i < 256 * 4; ++i) ASSERT_EQ(view.palette[i], 0) << i;
    EXPECT_EQ(view.generation, 2u);
    // An 8-bit index reaches 256 entries, so 257 is one too many.
    EXPECT_EQ(KelvoSurface_SetPalette(s, colours, 257), 0);

    KelvoSurface *rgb = nullptr;
    ASSERT_EQ(KelvoSurface_Create(2, 2, KELVO_PIXEL_FORMAT_ARGB8888, 0, &rgb), 1);
    EXPECT_EQ(KelvoSurface_SetPalette(rgb, colours, 16), 0);  // only 8-bit surfaces take one
    KelvoSurface_Destroy(rgb);
    KelvoSurface_Destroy(s);
}

TEST(Surface, LayoutsMatchTheirBytesInMemory)
{
    // Format 6 stores r, g, b, a; format 7 b, g, r, a; format 4 x, r, g, b.
    struct Case {
        KelvoPixelFormat format;
        uint8_t bytes[4];
    };
    // The channels all differ, so any swap shows up. The row for format 5 has the alpha value in
    // its first byte, then red, green and blue.
    const Case cases[] = {{6, {10, 20, 30, 40}}, {7, {30, 20, 10, 40}}, {5, {40, 10, 20, 30}}};
    for (const Case &c : cases) {
        KelvoSurface *s = nullptr;
        ASSERT_EQ(KelvoSurface_Create(1, 1, c.format, KELVO_SURFACE_LOCKABLE, &s), 1);
        // SDL packs the colour for this surface's format, Clear stores it, and the bytes are then
        // compared in memory order. On a little-endian machine format 7 gives 0x280A141E, stored
        // as 30, 20, 10, 40.
        uint32_t value = SDL_MapSurfaceRGBA(s->surface, 10, 20, 30, 40);
        KelvoSurface_Clear(s, value);
        uint8_t *p = (uint8_t *)KelvoSurface_Lock(s, nullptr);
        EXPECT_EQ(memcmp(p, c.bytes, 4), 0) << c.format;
        KelvoSurface_Unlock(s);
        KelvoSurface_Destroy(s);
    }
}

}  // namespace
