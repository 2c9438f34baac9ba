// The HUD capture: while the game's HUD code draws one classic HUD frame it reports its panes,
// glyphs, radar blips, target boxes and reticle states into a work copy; the end of the frame
// publishes it, and the flight capture copies the published copy into the snapshot.
#pragma once

#include <stdint.h>

#include "host/snapshot/snapshot.h"

struct QorHudPaneScope {
    int16_t pane_id;
    int32_t origin_x, origin_y;
};

struct QorHudCapture {
    QorSnapshotHud published;
    QorSnapshotHud work;
    uint32_t frame_counter;
    uint8_t frame_open;
};

enum { QOR_HUD_PANE_SCOPES = 8 };

extern QorHudCapture g_hud_capture;
extern QorHudPaneScope g_hud_pane_scopes[QOR_HUD_PANE_SCOPES];
extern uint8_t g_hud_pane_scope_depth;
extern int32_t g_hud_target_box_layer;

void QorSnapshotHud_BeginClassicFrame(void);
void QorSnapshotHud_EndClassicFrame(void);
void QorSnapshotHud_Reset(void);
void QorSnapshotHud_PushPane(int32_t pane_id, int32_t x, int32_t y, int32_t width, int32_t height);
void QorSnapshotHud_PushRelativePane(int32_t pane_id, int32_t x, int32_t y, int32_t width, int32_t height);
void QorSnapshotHud_PopPane(void);
// x, y are screen positions; the glyph keeps them relative to the innermost pane scope.
void QorSnapshotHud_EmitFlightGlyph(int32_t character, int32_t text_style, int32_t x, int32_t y, int32_t size,
                                    int32_t advance, uint32_t colour);
void QorSnapshotHud_NoteReticleReady(int32_t hardpoint, int32_t lit);
void QorSnapshotHud_NoteReticleInRange(int32_t in_range);
void QorSnapshotHud_NoteThreat(int32_t kind, int32_t state);
void QorSnapshotHud_BeginRadar(int32_t radius);
void QorSnapshotHud_NoteRadarTargetMarker(int32_t scope, int32_t x, int32_t y);
void QorSnapshotHud_NoteRadarBlip(int32_t slot, int32_t colour, int32_t scope, int32_t flag, int32_t x, int32_t y,
                                  int32_t kind);
void QorSnapshotHud_NoteTargetBox(int32_t slot, int32_t signature, int32_t component, int32_t colour, int32_t selected,
                                  int32_t extent);
// Sets the layer when it is 0 or 1; returns the previous layer.
int32_t QorSnapshotHud_SetTargetBoxLayer(int32_t layer);
// The targeting computer's record has the snapshot's layout; null is ignored.
void QorSnapshotHud_NoteCrt(const QorSnapshotHudCrt *crt);
// Copies the published copy into the snapshot's HUD section and fills its header.
void QorSnapshotHud_Capture(QorSnapshotHud *out);
