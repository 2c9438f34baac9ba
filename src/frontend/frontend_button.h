// The front end's immediate-mode buttons: a room's update calls each button every frame with its
// rectangle and pictures; the call draws the normal, hovered or pressed look, sets the cursor
// label while the mouse is over it, plays its sound once per press and reports a click of this
// frame. Also the overlay captions and the sprite frame drawn around a rectangle. Hit tests use
// the cursor's hot spot; every mouse reading is 0 while the input gate is taken. Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_draw.h"

enum { FRONTEND_BUTTON_SLOTS = 256, FRONTEND_BUTTON_OVERLAY_BYTES = 256 };

// 1 while the slot's button is held under the mouse; only so that its sound plays once a press.
extern uint8_t g_buttonHoverState[FRONTEND_BUTTON_SLOTS];
extern int32_t g_buttonOverlayTextEnabled;
extern int32_t g_buttonOverlayPressedStyle;
// The caption the tooltip sprite draws put over their sprite while the switch is on.
extern char g_buttonOverlayText[FRONTEND_BUTTON_OVERLAY_BYTES];

void FrontendButton_EnableOverlayText(void);
void FrontendButton_DisableOverlayText(void);
int FrontendButton_IsOverlayTextEnabled(void);
// The pressed look for the next caption only.
void FrontendButton_UsePressedOverlayStyle(void);
// The caption twice, 2 pixels apart, in font 10; the rectangle ends where it started.
void FrontendButton_DrawOverlayText(FrontendRect *rect, const char *text);

// The label is set when it is not null and the hot spot is inside the rectangle.
void FrontendButton_DrawSpriteAtOriginWithTooltip(const FrontendRect *rect, const char *sprite, const char *label);
void FrontendButton_DrawSpriteAndTooltip(const FrontendRect *rect, const char *sprite, const char *label);
void FrontendButton_DrawCenteredTintedSpriteWithTooltip(const FrontendRect *rect, const char *sprite, const char *label,
                                                        uint32_t tint);

// 1 left click, 2 right click, else 0. The caption is centred one row lower: the rectangle keeps
// that move.
int FrontendButton_HandleTextButton(FrontendRect *rect, const char *text, int32_t font, uint32_t colour, int32_t slot,
                                    const char *sound);
// Hit box: the text's left - 2, y - 1 to its right + 2, y + font + 1.
int FrontendButton_DrawMenuButton(int32_t x, int32_t y, const char *text, int32_t font, uint32_t colour, int32_t slot,
                                  int32_t right_aligned, const char *sound);
// 1 for either click; drawn at the origin, for pictures that carry their own place.
int FrontendButton_DrawSimpleSpriteHitTest(const FrontendRect *rect, const char *normal, const char *pressed,
                                           const char *label, int32_t unused_a, int32_t unused_b, int32_t slot,
                                           const char *sound);
// Drawn at the rectangle's corner; only its part inside the clip rectangle reacts.
int FrontendButton_DrawSpriteHitTest(const FrontendRect *rect, const char *normal, const char *pressed,
                                     const char *label, int32_t unused_a, int32_t unused_b, int32_t slot,
                                     const char *sound);
// Centred and tinted, yellow while hovered; the label only while held or hovered.
int FrontendButton_DrawSpriteWithHoverText(const FrontendRect *rect, const char *normal, const char *pressed,
                                           const char *label, uint32_t normal_tint, uint32_t pressed_tint, int32_t slot,
                                           const char *sound);
// Red for state 1, yellow for 2, the colour for a low byte of 0, else the state itself.
void FrontendButton_DrawTextButtonState(FrontendRect *rect, const char *text, int32_t font, uint32_t colour,
                                        int32_t state);

// Eight border pictures around the rectangle, the edges tiled every 10 pixels across and 15 down.
int FrontendFrame_DrawSpriteBorder(const FrontendRect *rect);
