// The front end's software cursor: its picture (a named image, with the family-room theme, or
// the built-in 10 x 10 arrow), its place with the hot spot 5 pixels into the picture, a label
// for one frame in a box beside it, and its drawing after every screen frame. The cursor owns
// the buffer that receives the pixels under it and grows it to the chosen picture. Game thread
// only.
#pragma once

#include <stdint.h>

enum {
    FRONTEND_CURSOR_NAME_BYTES = 64,
    FRONTEND_CURSOR_LABEL_BYTES = 256,
    FRONTEND_CURSOR_ARROW_SIZE = 10,
    FRONTEND_CURSOR_DEFAULT_SAVE_BYTES = 224,
    FRONTEND_CURSOR_HOT_SPOT = 5,
    FRONTEND_CURSOR_SPRITE_GROUP = 15220,
};

// Drawn only while exactly 1.
extern uint8_t g_cursorVisible;
extern char g_cursorSpriteName[FRONTEND_CURSOR_NAME_BYTES];  // empty when the built-in arrow is drawn
extern int32_t g_cursorWidth, g_cursorHeight;
// 0 transparent, 1 outline, 255 fill.
extern const uint8_t g_cursorMaskPixels[FRONTEND_CURSOR_ARROW_SIZE * FRONTEND_CURSOR_ARROW_SIZE];
// Width x height pixels of the current depth, rows g_cursorWidth apart; the built-in buffer or
// one the cursor allocated for a larger picture.
extern uint8_t *g_cursorSaveBuf;
extern uint32_t g_cursorSaveBufBytes;
extern uint8_t g_cursorDefaultSaveBuf[FRONTEND_CURSOR_DEFAULT_SAVE_BYTES];
// Emptied at the start of every screen frame.
extern char g_cursorLabelText[FRONTEND_CURSOR_LABEL_BYTES];

void FrontendCursor_Show(void);
void FrontendCursor_Hide(void);
int FrontendCursor_IsVisible(void);
// At most 255 characters; null empties it.
int FrontendCursor_SetLabel(const char *text);
// The hot spot: g_mouseX, g_mouseY plus 5 in x and y.
void FrontendCursor_GetPos(int32_t *out_x, int32_t *out_y);
// Puts the hot spot at (x, y): the corner is kept within 0..640 and 0..480, and the host mouse
// warps to it.
void FrontendCursor_SetPos(int32_t x, int32_t y);
// Both hide the host cursor: the software cursor is the only one.
void FrontendCursor_HideOsCursor(void);
void FrontendCursor_ShowOsCursor(void);
// The built-in arrow with its own buffer, no sprite name.
void FrontendCursor_Init(void);
// Group 15220 and its twelve images; and their release.
int FrontendCursor_LoadResources(void);
int FrontendCursor_FreeResources(void);
// 0, with the picture unchanged, when the name is not registered, its picture has no size or
// its buffer cannot be had.
int FrontendCursor_SetImageFromResourceName(const char *name);
// The same, with "fam" before the name while a front-end mission with id 0 to 6 is loaded; a
// name that is not registered changes nothing (1 all the same).
int FrontendCursor_SetImageResourceForCurrentTheme(const char *name);
// Into the back buffer, with the label when one is set.
void FrontendCursor_Draw(void);
