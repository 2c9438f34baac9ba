// The flight's 2D drawing primitives behind twenty render callbacks: 16-bit pixels written
// through the row-offset table of the locked flight surface, the palette operations, and a few
// primitives that become textured quads on the hardware path. Callers hold the surface lock and
// keep positions inside the surface (rows below 1,200).
#pragma once

#include <stdint.h>

struct FlightPoint {
    uint16_t x, y;
    uint8_t colour;
    uint8_t reserved;
};
static_assert(sizeof(FlightPoint) == 6, "point record");

// The callbacks, in the order they are installed.
extern void (*g_flightInitLineBufferFn)(void);
extern int (*g_flightDebugPrintFn)(const char *format, ...);
extern void (*g_flightResetPaletteFn)(void);
extern void (*g_flightSetPaletteRangeFn)(const uint8_t *triples, uint16_t first, uint16_t count);
extern void (*g_flightGetPaletteFn)(uint8_t *out);
extern void (*g_flightSetPaletteFn)(const uint8_t *triples);
extern uint32_t (*g_flightComputePixelOffsetFn)(uint32_t x, uint32_t y);
extern int32_t (*g_flightBlitSpriteFn)(const uint8_t *sprite, int32_t x, int32_t y);
extern int32_t (*g_flightBlitSpriteFadedFn)(const uint8_t *sprite, int32_t x, int32_t y);
extern int32_t (*g_flightDrawCharFn)(uint8_t character);
extern int32_t (*g_flightFillClipRectFn)(void);
extern int32_t (*g_flightFillRectClippedFn)(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
extern void (*g_flightSaveScreenRectFn)(uint16_t *buffer, int32_t x, int32_t first_row, uint16_t width, uint32_t rows);
extern void (*g_flightRestoreScreenRectFn)(const uint16_t *buffer, int32_t x, int32_t first_row, uint16_t width,
                                           uint32_t rows);
extern void (*g_flightDrawPointArrayFn)(const FlightPoint *points, uint16_t count);
extern const FlightPoint *(*g_flightDrawPointArrayMaskedFn)(const FlightPoint *points, uint16_t count);
extern void (*g_flightDrawPixelFn)(uint16_t x, uint16_t y, uint8_t colour);
extern void (*g_flightDrawRadarTargetMarkerFn)(void);
extern void (*g_flightRestoreRadarTargetMarkerFn)(void);
extern void (*g_flightDrawLineFn)(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour);

// Radar target marker positions (0xFFFF, 0xFFFF none) and the ten pixels saved under it.
extern uint16_t g_radarTargetMarkerDrawX, g_radarTargetMarkerDrawY;
extern uint16_t g_radarTargetMarkerRestoreX, g_radarTargetMarkerRestoreY;
extern uint16_t g_radarTargetMarkerBackgroundSavedPixels[10];

// Per resolution mode 0 to 5, set by the flight task.
extern float g_flightSwPointSpriteScale;
// Where rotated software sprites would be drawn; nothing draws there.
extern uint8_t *g_flightSwRotSpriteDestBuffer;

// Fills the twenty callbacks (the glyph entry by g_useHardware3D now), turns on the 16-bit
// palette rebuild and sets the viewport to the screen.
void FlightRender_InstallCallbacks(int32_t preset);
// Row offsets for the screen, the drawing base at the locked memory, the screen cleared.
void FlightSw_InitLineBuffer(void);
uint32_t FlightSw_ComputePixelOffset(uint32_t x, uint32_t y);
int32_t FlightSw_BlitSpriteRle(const uint8_t *sprite, int32_t x, int32_t y);
int32_t FlightSw_BlitSpriteRleFaded(const uint8_t *sprite, int32_t x, int32_t y);
int32_t FlightSw_FillClipRect(void);
int32_t FlightSw_FillRectClipped(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
int32_t FlightSw_FillRectOrBorder(void);
void FlightSw_SaveScreenRect(uint16_t *buffer, int32_t x, int32_t first_row, uint16_t width, uint32_t rows);
void FlightSw_RestoreScreenRect(const uint16_t *buffer, int32_t x, int32_t first_row, uint16_t width, uint32_t rows);
void FlightSw_DrawPixel(uint16_t x, uint16_t y, uint8_t colour);
void FlightSw_DrawPointArray(const FlightPoint *points, uint16_t count);
const FlightPoint *FlightSw_DrawPointArrayMasked(const FlightPoint *points, uint16_t count);
// Clipped to the flight clip rectangle; a line stops one pixel short of its far end.
void FlightSw_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour);
void FlightSw_DrawRadarTargetMarker(void);
void FlightSw_RestoreRadarTargetMarker(void);
// A buffer of `rows` rows of `row_length` pixels, or null for the flight surface again; pitch
// -1 keeps the flight surface's pitch.
void FlightSw_SetRenderTarget(uint8_t *buffer, uint32_t row_length, uint32_t rows, int32_t pitch);
int32_t FlightSw_GetLinePitch(void);
uint32_t FlightSw_GetLineBufferAddr(int32_t row);
void FlightSw_SetRotatedSpriteDestBuffer(uint8_t *buffer);
// Software rotated-sprite hooks: textured quads are not drawn on the software path.
int32_t FlightSw_PrepareSpriteRotationTables(int32_t angle);
int32_t FlightSw_BuildSpriteTintRemapTables(const uint8_t *sprite);
int32_t FlightSw_DrawRotatedSpriteQuad(int32_t x, int32_t y, int32_t size, const uint8_t *sprite);
// A transparent index of 0xFFFF copies every pixel; otherwise pixels of that palette colour
// are skipped.
void Blit16ToFlightSurface(const uint8_t *source, uint16_t transparent, uint16_t source_x, uint16_t source_y,
                           uint16_t dest_x, uint16_t dest_y, uint16_t width, uint16_t rows, uint16_t source_pitch);
// The opaque ARGB of a 16-bit flight colour in the display's layout.
uint32_t FlightRender_ColorToArgb(uint16_t pixel);
