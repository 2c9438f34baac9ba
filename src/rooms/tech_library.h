// The tech library: the concourse room that shows each craft known to the pilot turning on the
// screen, with pages of its figures above it, its description below and five buttons that change
// the light, pause the turn, zoom and step to the next craft or category. Front-end task only.
#pragma once

#include <stdint.h>

enum {
    TECH_LIBRARY_MODEL_LOAD_FRAMES = 40,
    TECH_LIBRARY_PAGE_FRAMES = 100,
    TECH_LIBRARY_DESCRIPTION_FRAMES = 200,
    TECH_LIBRARY_MAX_ZOOM = 8,
    TECH_LIBRARY_ZOOM_DISTANCE = 300,  // the model stands this far away per zoom step
    // Pilot record: one known-craft byte per craft type (0 unknown, 1 known, 2 met and not yet
    // looked at) and the concourse's idle-voice flag.
    TECH_LIBRARY_PILOT_KNOWN_CRAFT = 68762,
    TECH_LIBRARY_PILOT_KNOWN_CRAFT_BYTES = 512,
    TECH_LIBRARY_PILOT_IDLE_VOICE = 69274,
};

// What the room keeps between frames; the set-up gives every field its starting value.
struct TechLibraryView {
    float pitch, yaw, roll, extraAngle;  // degrees
    int32_t lightX, lightY, lightZ;      // each -1, 0 or 1
    int32_t zoom;                        // 1 to 8
    int32_t rotationPaused;
    int32_t dragActive, dragLastX, dragLastY;
    int32_t exitTransition;
    uint32_t baseColor, highlightColor;  // the glyph gradients, packed
    int32_t entryMoviePending;           // the entry movie plays; the set-up follows it
};

extern TechLibraryView g_techLibraryView;
// The ship-list entry shown, 1 to ship count - 1 (0 when the list has no craft).
extern int32_t g_techLibrarySelectedShipListIdx;
// Frames until the selected model loads; no model is drawn while it runs.
extern int32_t g_techLibraryModelLoadCountdown;
extern int32_t g_techLibrarySpecPageAnimCounter;
extern int32_t g_techLibraryDescriptionScrollCounter;

// The room's callbacks: 0 to stay, 1 when the escape handler ended the front end.
int TechLibrary_Update(int32_t frame_counter);
void TechLibrary_Exit(int32_t frame_counter);
// The side bars and the five model buttons. 1.
int TechLibrary_UpdateModelControls(void);
// The figure pages and the description. 1.
int TechLibrary_DrawCraftSpecPanel(void);

// One step through the 27 light directions: x first, carrying into y and then z.
void TechLibrary_StepLight(int forward);
// The next (step 1) or previous (step -1) entry from start whose craft is known, and with
// other_category also of another ship-list category than start's; start when none is.
int32_t TechLibrary_FindCraft(int32_t start, int32_t step, int other_category);
// Pages of the figure panel for a model class: four for class 0, three for 1 to 5 and 17, else two.
int32_t TechLibrary_PageCount(int32_t model_class);
// The size line's figure: metres below 1,000, else kilometres, with the unit's string number.
void TechLibrary_SizeFigure(int32_t meters, double *out_value, int32_t *out_unit_string);
// Line k of the figure page, as drawn (empty past the page's lines). 1 when the page has it.
int TechLibrary_FormatSpecLine(int32_t page, int32_t line, char *out, int32_t capacity);
