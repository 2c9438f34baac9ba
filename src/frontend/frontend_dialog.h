// The front end's four modal dialogs: the yes/no confirmation, the new pilot's name prompt, the
// one-line text editor and the battle-station tour outcome. Each covers the whole screen as a
// modal level and is opened and collected by a poll call the room repeats every frame. While one
// is open it hides the buttons' overlay captions, shows the cursor and sets its own glyph
// gradient background, and puts all of them back when it closes. Game thread only.
#pragma once

#include <stdint.h>

enum {
    FRONTEND_DIALOG_TEXT_BYTES = 256,
    FRONTEND_DIALOG_LABEL_BYTES = 128,
    FRONTEND_DIALOG_NAME_BYTES = 16,  // 12 characters and 4 zero bytes
    FRONTEND_DIALOG_NAME_CHARS = 12,
    FRONTEND_DIALOG_EDIT_MAX = 255,
    FRONTEND_DIALOG_TOUR_FIRST_INDEX = 48,
};

// The last confirmation's choice (1 yes, 0 no) or the tour outcome's (0, 1 or 2).
extern int32_t g_dialogResult;
extern char g_frontDialogText0[FRONTEND_DIALOG_TEXT_BYTES];
extern char g_frontDialogText1[FRONTEND_DIALOG_TEXT_BYTES];
extern char g_frontDialogText2OrEdit[FRONTEND_DIALOG_TEXT_BYTES];
extern char g_frontDialogOkayLabel[FRONTEND_DIALOG_LABEL_BYTES];
extern char g_frontDialogCancelLabel[FRONTEND_DIALOG_LABEL_BYTES];
extern uint32_t g_frontDialogPanelColor;

// No dialog open or waiting to be collected, and the shared texts empty, as at start. For a
// caller that ended the modal levels from outside (tests); the program never needs it.
void FrontendDialog_ResetState(void);

// ---- Confirmation: up to three lines, a yes and a no button; null arguments are empty ----

// 1 when opened; 0 when a confirmation is open already or the modal fails to open.
int FrontendDialog_BeginConfirmDialog(const char *line1, const char *line2, const char *line3, const char *ok_label,
                                      const char *cancel_label);
// 1 once after the confirmation closed, with its choice in *out (when not null); else 0.
int FrontendDialog_TakeConfirmDialogResult(int32_t *out);
// The choice once it is ready; else opens the confirmation (if none is open) and gives 0, so 0
// means both no and still open: the caller remembers that it asked.
int FrontendDialog_ShowConfirmDialog(const char *line1, const char *line2, const char *line3, const char *ok_label,
                                     const char *cancel_label);
// A notice: the confirmation with its OK button alone, whose closing leaves no choice waiting, so
// the next confirmation a room asks for is not answered by it. 1 when opened.
int FrontendDialog_BeginNotice(const char *line1, const char *line2, const char *line3);
// 1 when a packet that ends a multiplayer game waits, or the receive queue is backlogged.
int FrontendDialog_HasNetworkDismissPacket(void);
int FrontendDialog_ConfirmUpdateCallback(int32_t frame);
void FrontendDialog_FinishConfirmDialog(void);

// ---- Pilot name ----

// 0 while open (out empty), 1 once closed: out gets 12 bytes of the name and 4 zero bytes. An
// empty name means the player cancelled.
int FrontendDialog_PromptForPilotName(char *out);
int FrontendDialog_CreatePilotNameCallback(int32_t frame);
void FrontendDialog_FinishPilotNamePrompt(void);
// 1 when the name can name a pilot file: not empty, not dots only, no control characters and
// none of \ * $ / : ? < > | and the double quote.
int FrontendDialog_IsValidPilotName(const char *name);

// ---- Text editor ----

// 0 on the opening call and while open; 1 on the first call after it closed, when maximum bytes
// of the text and a zero at index maximum were written back (the buffer holds maximum + 1). The
// field takes maximum - 1 characters; a maximum above 255 counts as 255.
int FrontendDialog_EditText(char *buffer, int32_t maximum, const char *caption);
int FrontendDialog_EditTextCallback(int32_t frame);

// ---- Battle-station tour outcome ----

// -1 on the opening call and while open, then the choice once (0, 1 or 2); 0 when the modal
// fails to open.
int FrontendDialog_ShowTarnholdTourOutcome(void);
// Its picture is "frontres\\tour\\tarnhold<n>.bmp", n the selected mission-list index - 48; its
// arrows run through sprite frames 0 to 4 and back, four frames each, every 32 frames.
int FrontendDialog_TarnholdTourOutcomeCallback(int32_t frame);
