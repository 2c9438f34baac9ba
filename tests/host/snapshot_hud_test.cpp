/*
 * Feeds the HUD recorder a classic frame by hand and checks what a capture then holds. A frame
 * opens with QorSnapshotHud_BeginClassicFrame, takes reports of panes, glyphs, radar, boxes and
 * reticle, and is published by QorSnapshotHud_EndClassicFrame. A capture joins that published
 * frame with values read from the player, craft and HUD globals, so the tests set those globals
 * before they call captured(). Several tests put their globals back at the end, because the
 * globals outlive a test.
 */
#include "host/capture/snapshot_hud.h"

#include <gtest/gtest.h>
#include <string.h>

#include "hud/hud.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

using Hud = World;

// The returned pointer refers to one static buffer that the next call overwrites, so finish
// reading a result before capturing again. Zeroing it first means a field the capture leaves alone
// reads 0 and not a value from an earlier call.
QorSnapshotHud *captured()
{
    static QorSnapshotHud hud;
    memset(&hud, 0, sizeof hud);
    QorSnapshotHud_Capture(&hud);
    return &hud;
}

TEST_F(Hud, PanesScopeTheirGlyphs)
{
    QorSnapshotHud_BeginClassicFrame();
    QorSnapshotHud_EmitFlightGlyph('A', 0, 5, 5, 8, 6, 0xFFFF);  // no pane open: dropped
    QorSnapshotHud_PushPane(5, 100, 200, 50, 20);
    // Positions are stored relative to the innermost open pane: 104 - 100 = 4 and 210 - 200 = 10
    // are the values checked below.
    QorSnapshotHud_EmitFlightGlyph('B', 1, 104, 210, 8, 6, 0x1234);
    QorSnapshotHud_PushPane(5, 300, 300, 10, 10);  // listed already: one record, a second scope
    QorSnapshotHud_EmitFlightGlyph('C', 0, 301, 302, 8, 6, 1);
    // Less the pane's origin of 300 this is 40001, above the 32767 an int16_t can hold. It counts
    // in glyphs_dropped together with 'A'.
    QorSnapshotHud_EmitFlightGlyph('D', 0, 301 + 40000, 302, 8, 6, 1);  // outside i16: dropped
    QorSnapshotHud_PopPane();
    QorSnapshotHud_PopPane();
    QorSnapshotHud_PopPane();  // nothing open: a scope error
    // A relative pane is listed with origin 0, 0 whatever position is passed; its size is kept.
    QorSnapshotHud_PushRelativePane(7, 30, 40, 5, 5);
    QorSnapshotHud_PushPane(22, 0, 0, 5, 5);  // bad id
    QorSnapshotHud_PushPane(8, 0, 0, 0, 5);   // no width
    // Neither refused push opened a scope, so this single pop closes pane 7 and the frame ends
    // balanced.
    QorSnapshotHud_PopPane();
    QorSnapshotHud_EndClassicFrame();

    const QorSnapshotHud *h = captured();
    EXPECT_EQ(h->frame_captured, 1);
    EXPECT_EQ(h->epoch, 1u);
    // Pane 5 was pushed twice but is listed once, and it keeps the rectangle of its first push.
    ASSERT_EQ(h->pane_count, 2);
    EXPECT_EQ(h->panes[0].pane_id, 5);
    EXPECT_EQ(h->panes[0].present, 1);
    EXPECT_EQ(h->panes[0].x, 100);
    EXPECT_EQ(h->panes[0].width, 50);
    EXPECT_EQ(h->panes[0].epoch, 1u);
    EXPECT_EQ(h->panes[1].pane_id, 7);
    EXPECT_EQ(h->panes[1].x, 0);
    EXPECT_EQ(h->panes[1].y, 0);
    EXPECT_EQ(h->panes[1].height, 5);
    ASSERT_EQ(h->glyph_count, 2);
    EXPECT_EQ(h->glyphs[0].character, 'B');
    EXPECT_EQ(h->glyphs[0].pane_id, 5);
    EXPECT_EQ(h->glyphs[0].x, 4);
    EXPECT_EQ(h->glyphs[0].y, 10);
    EXPECT_EQ(h->glyphs[0].text_style, 1);
    EXPECT_EQ(h->glyphs[0].colour, 0x1234u);
    EXPECT_EQ(h->glyphs[1].x, 1);  // relative to the second scope's own origin
    EXPECT_EQ(h->glyphs[1].y, 2);
    EXPECT_EQ(h->glyphs_dropped, 2);
    // One for the surplus pop, one for the bad id and one for the pane without width.
    EXPECT_EQ(h->scope_errors, 3);
}

// The capture keeps 4,096 glyphs; the 4,097th is refused and nothing is written past the array.
TEST_F(Hud, GlyphsBeyondTheCapAreRefused)
{
    QorSnapshotHud_BeginClassicFrame();
    QorSnapshotHud_BeginRadar(33);
    // The pane starts at 0, 0 and i % 600 keeps x inside its 640 columns, so the cap is the only
    // reason for a glyph to be refused.
    QorSnapshotHud_PushPane(5, 0, 0, 640, 480);
    for (int i = 0; i < QOR_SNAPSHOT_HUD_MAX_GLYPHS + 1; ++i)
        QorSnapshotHud_EmitFlightGlyph(i == QOR_SNAPSHOT_HUD_MAX_GLYPHS - 1 ? 'L' : 'x', 0, i % 600, 10, 8, 6, 1);
    QorSnapshotHud_PopPane();
    QorSnapshotHud_EndClassicFrame();
    const QorSnapshotHud *h = captured();
    EXPECT_EQ(h->glyph_count, QOR_SNAPSHOT_HUD_MAX_GLYPHS);
    EXPECT_EQ(h->glyphs_dropped, 1);
    // 'L' was the last glyph that fitted. Had the refused one been written over it, this slot
    // would hold 'x'.
    EXPECT_EQ(h->glyphs[QOR_SNAPSHOT_HUD_MAX_GLYPHS - 1].character, 'L');
    EXPECT_EQ(h->scope_errors, 0);
    EXPECT_EQ(h->radar_radius, 33);
}

TEST_F(Hud, AFrameEndedWithOpenScopesCountsOneError)
{
    QorSnapshotHud_BeginClassicFrame();
    QorSnapshotHud_PushPane(1, 0, 0, 5, 5);
    QorSnapshotHud_PushPane(2, 0, 0, 5, 5);
    QorSnapshotHud_EndClassicFrame();
    EXPECT_EQ(captured()->scope_errors, 1);
    // Ending the frame also closes whatever was left open, so the depth does not leak into the
    // next frame.
    EXPECT_EQ(g_hud_pane_scope_depth, 0);
    // Reports outside a frame change nothing.
    QorSnapshotHud_PushPane(3, 0, 0, 5, 5);
    QorSnapshotHud_NoteThreat(0, 2);
    EXPECT_EQ(captured()->pane_count, 2);
    EXPECT_EQ(captured()->threats[0], 0);
}

TEST_F(Hud, BlipsBoxesAndReticleReports)
{
    g_incomingMissileWarningFlashFrame = 6;
    QorSnapshotHud_BeginClassicFrame();
    QorSnapshotHud_NoteRadarBlip(1, 2, 0, 0, 0, 0, 0);  // no radar yet: ignored
    QorSnapshotHud_BeginRadar(40);
    QorSnapshotHud_NoteRadarTargetMarker(1, -3, 4);
    // One blip more than fits. Slot and x follow i and y is -i, so the entry at index 95 must read
    // slot 95 and y -95; i & 1 switches between the two scopes.
    for (int i = 0; i < QOR_SNAPSHOT_HUD_MAX_BLIPS + 1; i++) QorSnapshotHud_NoteRadarBlip(i, 7, i & 1, 1, i, -i, 2);
    QorSnapshotHud_NoteRadarBlip(1, 2, 2, 0, 0, 0, 0);  // bad scope
    for (int i = 0; i < QOR_SNAPSHOT_HUD_MAX_BOXES + 1; i++) {
        // The setter returns the layer it replaces. The first call gets 1, which shows that this
        // frame began on layer 1 before any box was noted.
        int32_t previous = QorSnapshotHud_SetTargetBoxLayer(i == 0 ? 0 : 1);
        QorSnapshotHud_NoteTargetBox(i, 0x100 + i, 0xFFFF, 3, i == 0, 1000 + i);
        if (i == 0) {
            EXPECT_EQ(previous, 1);
        }
    }
    // The answer is still the layer left by the loop, whatever new value is passed.
    EXPECT_EQ(QorSnapshotHud_SetTargetBoxLayer(5), 1);
    QorSnapshotHud_NoteReticleReady(3, 1);
    QorSnapshotHud_NoteReticleReady(16, 1);
    QorSnapshotHud_NoteReticleInRange(9);
    QorSnapshotHud_NoteThreat(3, 2);
    QorSnapshotHud_NoteThreat(4, 2);
    QorSnapshotHudCrt crt = {};
    crt.visible = 1;
    crt.target_slot = 12;
    crt.rows[8] = -5;
    QorSnapshotHud_NoteCrt(&crt);
    // A null report must leave the earlier one standing: the crt fields are checked below with the
    // values passed just before.
    QorSnapshotHud_NoteCrt(nullptr);
    QorSnapshotHud_EndClassicFrame();

    const QorSnapshotHud *h = captured();
    EXPECT_EQ(h->radar_radius, 40);
    EXPECT_EQ(h->radar_marker_valid, 1);
    EXPECT_EQ(h->radar_marker_scope, 1);
    EXPECT_EQ(h->radar_marker_x, -3);
    EXPECT_EQ(h->blip_count, QOR_SNAPSHOT_HUD_MAX_BLIPS);
    EXPECT_EQ(h->blips[95].slot, 95);
    EXPECT_EQ(h->blips[95].y, -95);
    EXPECT_EQ(h->box_count, QOR_SNAPSHOT_HUD_MAX_BOXES);
    EXPECT_EQ(h->boxes[0].layer, 0);
    EXPECT_EQ(h->boxes[0].selected, 1);
    EXPECT_EQ(h->boxes[1].layer, 1);
    // The extent passed was 1000 + i, so index 511 gives 1511; this box was not displaced by the
    // one refused after the array filled.
    EXPECT_EQ(h->boxes[511].extent, 1511);
    EXPECT_EQ(h->boxes[511].component, 0xFFFF);
    EXPECT_EQ(h->reticle_ready[3], 1);
    EXPECT_EQ(h->reticle_visible, 1);
    // The report passed 9, but the capture holds a plain 0 or 1.
    EXPECT_EQ(h->in_range, 1);
    EXPECT_EQ(h->threats[3], 2);
    EXPECT_EQ(h->threat_flash, 6);
    EXPECT_EQ(h->crt.visible, 1);
    EXPECT_EQ(h->crt.target_slot, 12);
    EXPECT_EQ(h->crt.rows[8], -5);
}

TEST_F(Hud, WithoutAPublishedFrameTheHeaderIsStillFilled)
{
    g_players[0].hud.hudOn = 1;
    g_players[0].mapViewMode = 1;
    g_players[0].hud.mfdPageBySide[2] = 4;
    g_hudColors[6] = 0xABCDEF;
    // The capture packs these switches into a mask with bit n for element n. Elements 0 and 11
    // alone give 1 + 0x800 = 0x801, so the others must be cleared first.
    for (int32_t &e : g_hudElementEnabled) e = 0;  // every group starts shown
    g_hudElementEnabled[0] = 1;
    g_hudElementEnabled[11] = 1;
    g_flightHudScaleFactor = 1.5f;
    g_filmPlaybackMode = 1;
    g_filmOverlayActive = 1;
    // More than the capture has room for: the count comes out as 16.
    g_reticleLaserHardpointCount = 20;
    g_reticleLaserHardpointIndices[0] = 3;
    // A negative index is stored in an unsigned 16-bit field and reads back as 0xFFFF.
    g_reticleLaserHardpointIndices[1] = -1;
    // Aim points are captured relative to the reticle centre: 330 - 320 = 10.
    g_reticleLaserAimPoints[0][0] = 330;
    g_reticleCenterX = 320;
    strcpy(g_hudTargetNameText, "Tyrant 2");
    const QorSnapshotHud *h = captured();
    EXPECT_EQ(h->frame_captured, 0);
    EXPECT_EQ(h->epoch, 0u);
    EXPECT_EQ(h->enabled, 1);
    EXPECT_EQ(h->mode, (1u << 1) | (1u << 7) | (1u << 8));
    EXPECT_EQ(h->elements, 0x801);
    EXPECT_FLOAT_EQ(h->scale, 1.5f);
    EXPECT_EQ(h->mfd_pages[2], 4);
    EXPECT_EQ(h->colours[6], 0xABCDEFu);
    EXPECT_EQ(h->laser_hardpoints, 16);
    EXPECT_EQ(h->laser_hardpoint_indices[0], 3);
    EXPECT_EQ(h->laser_hardpoint_indices[1], 0xFFFF);
    EXPECT_EQ(h->aim_points[0][0], 10);
    EXPECT_STREQ(h->target_name, "Tyrant 2");
    // 0xFFFF stands for no slot. Slot 0 is a real one, so zero could not serve as the empty value.
    EXPECT_EQ(h->target_slot, 0xFFFF);
    EXPECT_EQ(h->craft_slot, 0xFFFF);
    EXPECT_EQ(h->valid, 0);
    g_filmPlaybackMode = 0;
    g_filmOverlayActive = 0;
    g_reticleLaserHardpointCount = 0;
    g_hudTargetNameText[0] = 0;
}

TEST_F(Hud, TheLocalCraftBlockNeedsTheSignatureTheRecordKeeps)
{
    PlayerRecord *p = &g_players[0];
    p->craftSlot = 5;
    // The capture compares this with the signature in the object table. The slot 9 check below
    // shows that place() gives slot n the signature 0x100 + n, so 0x105 matches slot 5.
    p->craftSignature = 0x105;
    p->target = 9;
    p->hud.damageFlashTimers[1] = 3;
    place(5, 4, 2, 0, 0, 0);
    table[5].mobileObject = nullptr;
    give_mobile(5)->speed = 90;
    CraftRecord *c = give_craft(5);
    c->modelDefIndex = 3;
    c->hullDamage = 50, c->hullStrength = 100;
    c->shieldBank[0] = 20, c->shieldBank[1] = 30;
    c->systemFlagsWorking = 0xBEEF;
    c->weapon[4].weaponType = 1, c->weapon[4].kind = 2, c->weapon[4].group = 3;
    // Marking the last byte of each copied craft block shows that the copy reaches the block's
    // end; the marks are read back at indices 10 and 43.
    c->laserGroups = 0x11;                                          // the last byte of the first block
    ((uint8_t *)c)[offsetof(CraftRecord, warheadCooldown)] = 0x22;  // the last byte of the second
    g_modelDefs[3].shield_strength = 40;
    g_modelDefs[3].hud_values_c[2] = 9;
    g_modelDefs[3].reticle_hardpoints[7].value_d = 77;
    g_shieldSilhouetteSpriteIdByObjectType[4] = 321;
    place(9, 60, 13, 0, 0, 0);

    const QorSnapshotHud *h = captured();
    EXPECT_EQ(h->valid, 1);
    EXPECT_EQ(h->craft_slot, 5);
    EXPECT_EQ(h->craft_signature, 0x105);
    EXPECT_EQ(h->craft_type, 4);
    EXPECT_EQ(h->model, 3);
    EXPECT_EQ(h->speed, 90);
    EXPECT_EQ(h->hull, 50);
    EXPECT_EQ(h->shields[1], 30);
    // Twice the model's shield_strength of 40.
    EXPECT_EQ(h->shield_maximum, 80);
    EXPECT_EQ(h->systems2, 0xBEEF);
    EXPECT_EQ(h->flash_a, 0);
    // The timer held 3; the capture reduces it to a flag.
    EXPECT_EQ(h->flash_b, 1);
    EXPECT_EQ(h->hardpoint_byte0[4], 1);
    EXPECT_EQ(h->hardpoint_byte2[4], 2);
    EXPECT_EQ(h->hardpoint_byte3[4], 3);
    EXPECT_EQ(h->hardpoint_byte0_copy[4], 1);
    EXPECT_EQ(h->craft_block1[10], 0x11);
    EXPECT_EQ(h->craft_block2[43], 0x22);
    EXPECT_EQ(h->model_values_c[2], 9);
    EXPECT_EQ(h->hardpoint_layout[7].value_d, 77u);
    EXPECT_EQ(h->shield_silhouette, 321);
    EXPECT_EQ(h->target_slot, 9);
    EXPECT_EQ(h->target_signature, 0x109);
    EXPECT_EQ(h->target_valid, 1);

    // Slot 5 is still in use, but the player's record keeps 0x105. The mismatch turns the whole
    // craft block invalid instead of showing another object's data.
    table[5].signature = 0x777;  // the slot now holds another object
    h = captured();
    EXPECT_EQ(h->valid, 0);
    EXPECT_EQ(h->craft_slot, 0xFFFF);
    g_shieldSilhouetteSpriteIdByObjectType[4] = 0;
}

// What the remastered HUD redraws of the craft: the charge display's mounts with their charges
// (lasers' first), the beam, the laser colour, the lock and the padlock view.
TEST_F(Hud, TheCraftBlockCarriesTheChargeDisplayBeamLockAndLook)
{
    PlayerRecord *p = &g_players[0];
    p->craftSlot = 5;
    p->craftSignature = 0x105;
    p->warheadMode = 1;
    p->padlockView = 1;
    place(5, 1, 2, 0, 0, 0);
    CraftRecord *c = give_craft(5);
    c->modelDefIndex = 3;
    c->beamActive = 1;
    c->weaponTypes[0] = 280;
    c->lockTimer = 300;
    // Each row fills one weapon mount and its aim point. The kinds are mixed on purpose, so that
    // the mount order and the charge order of the capture differ.
    const struct {
        uint8_t kind, charge;
        int32_t aim_x;
    } mounts[] = {{2, 90, 300}, {1, 0xF6, 340}, {4, 50, 0}, {1, 100, 280}, {0, 7, 0}};
    g_reticleCenterX = 320;
    g_reticleLaserHardpointCount = 5;
    for (int i = 0; i < 5; i++) {
        c->weapon[i].kind = mounts[i].kind;
        c->weapon[i].byte4 = mounts[i].charge;
        g_reticleLaserHardpointIndices[i] = i;
        g_reticleLaserAimPoints[i][0] = mounts[i].aim_x;
    }
    g_reticleLaserHardpointIndices[4] = 40;  // outside the craft's mounts: skipped

    const QorSnapshotHud *h = captured();
    ASSERT_EQ(h->valid, 1);
    EXPECT_EQ(h->beam_active, 1);
    EXPECT_EQ(h->laser_colour, 280);
    EXPECT_EQ(h->lock_type, 1) << "the craft's own type";
    EXPECT_EQ(h->lock_timer, 300);
    EXPECT_EQ(h->reticle_mode, 1) << "warheads selected";
    EXPECT_EQ(h->crt_target, 1);
    ASSERT_EQ(h->charge_mount_count, 3) << "kinds 1 and 2 only";
    const uint8_t kinds[3] = {2, 1, 1};
    // Aim x less the reticle centre of 320: 300, 340 and 280 give -20, 20 and -40. The mounts stay
    // in hardpoint order.
    const int16_t xs[3] = {-20, 20, -40};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(h->charge_mounts[i].kind, kinds[i]) << i;
        EXPECT_EQ(h->charge_mounts[i].x, xs[i]) << i;
    }
    // The byte 0xF6 read as signed is -10. Both kind 1 charges come before the kind 2 charge,
    // although the kind 2 mount is listed first.
    EXPECT_EQ(h->charges[0], -10) << "the first laser's, signed";
    EXPECT_EQ(h->charges[1], 100);
    EXPECT_EQ(h->charges[2], 90) << "the ion cannon's after the lasers'";

    // Until now no row of this table led to model 3, and lock_type fell back to the craft's own
    // type 1.
    g_modelTypeTable[12].model_def = 3;  // the craft flies object type 12's model
    p->warheadMode = 0;
    EXPECT_EQ(captured()->lock_type, 12);
    EXPECT_EQ(captured()->reticle_mode, 0);
    g_reticleLaserHardpointCount = 0;
    g_reticleCenterX = 0;
}

TEST_F(Hud, TheFlightCaptureCopiesThePublishedFrame)
{
    QorSnapshotHud_BeginClassicFrame();
    QorSnapshotHud_PushPane(3, 10, 10, 100, 40);
    QorSnapshotHud_EmitFlightGlyph('X', 0, 12, 14, 8, 6, 5);
    QorSnapshotHud_PopPane();
    QorSnapshotHud_EndClassicFrame();
    QorSnapshotHud_BeginClassicFrame();  // a frame still being drawn is not published
    QorSnapshotHud_PushPane(4, 0, 0, 1, 1);
    const QorSnapshot *s = capture_tick();
    // Only pane 3 of the ended frame appears. Pane 4 belongs to the open frame, and the epoch
    // stays at 1 for the same reason.
    EXPECT_EQ(s->hud.pane_count, 1);
    EXPECT_EQ(s->hud.glyph_count, 1);
    EXPECT_EQ(s->hud.glyphs[0].x, 2);
    EXPECT_EQ(s->hud.epoch, 1u);
    // Closes the frame still open, so that it does not run on into the next test.
    QorSnapshotHud_EndClassicFrame();
}

}  // namespace
