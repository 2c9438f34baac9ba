// The per-tick frame snapshot: what the game showed during one tick, the only thing the
// remastered renderers read. Three copies rotate (being written, current, previous); the game
// writes the write copy during the tick and the port commits it at the end. Game thread only.
//
// A copy is reused every third tick, so a section that a tick does not rewrite keeps older
// contents: readers trust only the elements below each count and sections whose valid flag is set.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    QOR_SNAPSHOT_MAX_DRAWS = 4096,
    QOR_SNAPSHOT_MAX_PAINTS = 24576,
    QOR_SNAPSHOT_MAX_GLYPHS = 8192,
    QOR_SNAPSHOT_MAX_PREVIEWS = 4,
    QOR_SNAPSHOT_MAX_LIGHTS = 8,
    QOR_SNAPSHOT_MAX_SURFACE_EVENTS = 64,
    QOR_SNAPSHOT_MAX_FRONTEND_FILES = 1024,
    QOR_SNAPSHOT_MAX_SPRITE_GROUPS = 200,
    QOR_SNAPSHOT_MAX_OPT_ASSETS = 1024,
    QOR_SNAPSHOT_MAX_TEXTURE_SLOTS = 600,
    QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS = 1664,
    QOR_SNAPSHOT_MAX_STREAKS = 1024,
    QOR_SNAPSHOT_MAX_LIGHT_PULSES = 6,
    QOR_SNAPSHOT_MAX_BACKDROPS = 32,
    QOR_SNAPSHOT_MAX_BACKDROP_POINTS = 256,
    QOR_SNAPSHOT_MAX_GLOW_MARKS = 56,
    QOR_SNAPSHOT_MAX_TRAILS = 512,
    QOR_SNAPSHOT_MAX_TRAIL_POINTS = 4096,
    QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS = 36,
    QOR_SNAPSHOT_MAX_PARTICLES = 3600,
    QOR_SNAPSHOT_MAX_MAP_ENTRIES = 1664,
    QOR_SNAPSHOT_MAP_LABEL_BYTES = 65536,
    QOR_SNAPSHOT_HUD_MAX_PANES = 22,
    QOR_SNAPSHOT_HUD_MAX_GLYPHS = 4096,
    QOR_SNAPSHOT_HUD_MAX_BLIPS = 96,
    QOR_SNAPSHOT_HUD_MAX_BOXES = 512,
    QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS = 10,
    QOR_SNAPSHOT_MAX_BINDINGS = 1024,
};

// Scene kinds told by the port.
enum QorSnapshotSceneKind {
    QOR_SCENE_NONE = 0,
    QOR_SCENE_FRONTEND = 1,
    QOR_SCENE_FLIGHT = 2,
    QOR_SCENE_MOVIE = 3,
    QOR_SCENE_FLIGHT_LOADING = 4,
    QOR_SCENE_FLIGHT_MODAL = 5,
};

// Which classic surface a 2D record was drawn on.
enum QorSnapshotEmitTarget {
    QOR_EMIT_BACK_BUFFER = 0,
    QOR_EMIT_EXTERNAL_BUFFER = 1,
    QOR_EMIT_OFFSCREEN = 2,
};

enum QorSnapshotDrawKind {
    QOR_DRAW_SPRITE = 0,
    QOR_DRAW_OPAQUE = 1,
    QOR_DRAW_TRANSLUCENT = 2,
    QOR_DRAW_RECT = 3,
    QOR_DRAW_RECT_TINT = 4,
    QOR_DRAW_RECT_ORIENTED = 5,
    QOR_DRAW_RECT_ORIENTED_TINT = 6,
    QOR_DRAW_ATLAS = 7,
};

enum QorSnapshotPaintKind {
    QOR_PAINT_HLINE = 0,
    QOR_PAINT_VLINE = 1,
    QOR_PAINT_LINE = 2,
    QOR_PAINT_AA_LINE = 3,
    QOR_PAINT_TRANSLUCENT_FILL = 4,
    QOR_PAINT_FILL = 5,
    QOR_PAINT_OUTLINE = 6,
    QOR_PAINT_PIXEL = 7,
};

enum QorSnapshotSurfaceEventKind {
    QOR_SURFACE_RESTORED = 0,
    QOR_SURFACE_SAVED = 1,
    QOR_SURFACE_STATE_PUSHED = 2,
    QOR_SURFACE_STATE_POPPED = 3,
    QOR_SURFACE_PRESENTED = 4,
    QOR_SURFACE_BRIEFING_VIEWPORT = 5,
    QOR_SURFACE_BRIEFING_SELECTION = 6,
    QOR_SURFACE_BACK_CLEARED = 7,
    QOR_SURFACE_OFFSCREEN_CLEARED = 8,
};

// ---- Front-end 2D records (640x480 coordinates) ----

struct QorSnapshotDraw {
    uint32_t z;
    uint8_t kind;
    uint8_t target;
    uint8_t has_source_rect;
    char name[24];         // empty for atlas sprites
    char resource_id[40];  // from the sprite's binding, empty when unbound
    char resource_path[256];
    int16_t frame_width;   // atlas sprites: destination width
    int16_t frame_height;  // atlas sprites: destination height
    int16_t frame;
    uint16_t frame_count;  // from the binding, 0 when unbound
    int16_t atlas_group;
    int16_t atlas_index;
    int16_t source_x, source_y, source_w, source_h;
    int16_t dest_x, dest_y;
    uint32_t tint;
    uint32_t opaque_fill;
    int32_t orientation;
    int16_t clip[4];  // x0, y0, x1, y1
};

struct QorSnapshotPaint {
    uint32_t z;
    uint8_t kind;
    uint8_t target;
    int16_t x0, y0, x1, y1;
    int16_t extra_a, extra_b;
    uint32_t colour;  // classic 16-bit colour
    int16_t clip[4];
};

struct QorSnapshotGlyph {
    uint32_t z;
    uint8_t target;
    uint8_t character;
    int16_t font;
    int16_t x, y;
    uint32_t colour;  // after the front end's glyph fade
    int16_t clip[4];
};

// Also the view record the concourse's model viewer hands to the emitter.
struct QorSnapshotModelPreview {
    uint32_t z;
    uint8_t target;
    uint8_t wireframe;
    uint16_t pitch, yaw, roll;
    uint16_t spin_angle;
    char model_name[48];
    int32_t position[3];
    int32_t mesh_switch_index;
    uint16_t dest_x, dest_y, dest_w, dest_h;
    uint32_t wireframe_colour;  // 0 in the shaded view
    float object_view_matrix[9];
    float view_offset[3];
    float scale;
    float camera_matrix[9];
};

struct QorSnapshotSurfaceEvent {
    uint32_t z;
    uint8_t kind;
    uint16_t colour;
    uint16_t extra;
    int16_t x0, y0, x1, y1;  // inclusive
};

struct QorSnapshotLight {
    float direction[3];
    float intensity;
    float red, green, blue;
    int16_t backdrop_type;  // 0 for a light not made from a backdrop
};

struct QorSnapshotFrontendFile {
    char resource_id[40];
    char source_path[256];
    uint16_t frame_count;  // the largest seen
};

struct QorSnapshotOptAsset {
    int16_t handle;
    char name[40];
};

// ---- Flight sections ----

struct QorSnapshotFlightObject {
    uint16_t signature;
    uint16_t slot;
    uint16_t type;
    uint8_t genus;
    uint8_t flight_group;
    uint8_t region;
    uint8_t render_region;  // 255 when none
    int8_t iff;
    uint8_t team;
    uint8_t motion_state_a, motion_state_b;
    uint8_t mobile_flag;
    uint8_t has_mobile;
    uint8_t orientation_stale;
    uint16_t parent_slot;
    uint16_t speed;
    uint8_t slot_class;  // 1 main slot of a region, 3 other region slot, 2 local transient, 0 none
    uint8_t slot_subtype;
    uint16_t slot_value;
    uint16_t mobile_word;
    uint32_t mobile_counter;
    float spin_pivot[3];
    int32_t position[3];
    int32_t motion_position[3];
    uint16_t yaw, pitch, roll, fourth_word;
    int16_t axis_a[3];
    int16_t axis_c[3];
    int16_t axis_b[3];
    uint16_t spin_angle;
    float spin_axis[3];
    int32_t owning_player;  // -1 for AI
    uint8_t has_craft;
    uint8_t craft_state;
    uint16_t craft_target_slot;
    uint16_t craft_target_signature;
    uint16_t craft_systems;
    uint16_t craft_status_word;
    uint8_t mesh_states[3][50];
    uint8_t craft_flags_a;
    uint8_t craft_secondary_systems_set;
    uint8_t craft_flags_b, craft_flags_c, craft_flags_d;
    uint8_t flame_frame;  // the frame of type 279 burning over the wreck's intact fire meshes, 0 none
    uint16_t throttle, engine_output;
    uint16_t craft_word;
    uint32_t knocked_out_engines;
    // Set on the local player's craft while its stored axes are built and fresh. The offsets are
    // its nose direction in axis units (1/32,768): the craft's position plus the offsets times
    // 30.517578 is the point a million units ahead that the reticle marks while the pilot looks
    // aside.
    uint8_t cockpit_offset_valid;
    int16_t cockpit_offset[3];
    // The object this craft carries: slot 0xFFFF none (and for every object without craft data),
    // with that object's signature so a reused slot is not mistaken for it.
    uint16_t link_slot;
    uint16_t link_signature;
};

static_assert(sizeof(QorSnapshotFlightObject) == 300 && offsetof(QorSnapshotFlightObject, flame_frame) == 277 &&
                  offsetof(QorSnapshotFlightObject, cockpit_offset) == 290 &&
                  offsetof(QorSnapshotFlightObject, link_slot) == 296,
              "flight object record layout");

struct QorSnapshotStreak {
    int32_t offset[3];
    int32_t half_length;
    uint16_t roll;
};

struct QorSnapshotCamera {
    int32_t position[3];
    float rows[9];
    uint16_t yaw, pitch, roll, fourth_word;
    int32_t focus_slot;
    int32_t craft_slot;
    int32_t floor;
    int32_t launch_reference;
    uint8_t exterior_view;
    uint8_t cockpit_view;
    uint8_t hyperspace_phase;
    uint8_t region;
    uint8_t map_mode;
    uint8_t film_overlay;
    uint8_t hangar;
    uint8_t battle_station_mission;
    uint8_t battle_station_laser;
    int32_t laser_origin[3];
    uint32_t projection_scale;
    uint16_t viewport_width, viewport_height;
    uint16_t viewport_center_x, viewport_center_y;
    int16_t projection_y_offset;
    int16_t screen_width, screen_height;
    int16_t brightness;  // 256 = 1.0
    uint8_t valid;
    uint32_t laser_target;  // slot | signature << 16
    float laser_target_ratio;
    uint8_t laser_target_valid;
};

struct QorSnapshotCockpit {
    char model_name[40];
    char exterior_model_name[40];
    uint8_t seat;
    uint8_t look;
    uint8_t toggle;
    uint16_t seat_values[2];
    float head_position[3];
    float view_pan[3];
    float head_extra[3];
    uint8_t valid;
};

struct QorSnapshotLightPulse {
    uint8_t active;
    int32_t start_time;  // game ticks
    float period, rate, ramp_width, intensity, range;
    float colour[3];
};

struct QorSnapshotBackdrop {
    uint16_t type;
    uint8_t frame;
    uint8_t flags;
    uint8_t needs_backdrops_option;
    uint8_t side;
    uint8_t hidden;
    float direction[3];
    uint16_t scale;
    float colour[3];
    float intensity;
    int32_t hh;
    uint8_t segments;
    uint8_t spf;
    float points[QOR_SNAPSHOT_MAX_BACKDROP_POINTS][3];
};

struct QorSnapshotGlowMark {
    uint16_t owner_slot, owner_signature;
    uint8_t pool;  // 0 glow marks, 1 blast marks
    uint8_t index;
    uint8_t projected;
    uint8_t persistent;
    uint32_t generation;
    uint16_t type;
    uint16_t frame;
    uint32_t age;
    float centre[3];
    float vector1[3], vector2[3], vector3[3];
    float inverse_scale[2];
    float layer;
    uint64_t meshes;
};

struct QorSnapshotTrail {
    uint16_t owner_slot, owner_signature;
    uint8_t kind;
    int16_t texture;
    uint16_t texture_frame;
    uint32_t colour;
    float width, bias, fade_start, fade_end;
    uint32_t emitter_value;
    uint32_t first_point;
    uint16_t point_count;
};

struct QorSnapshotTrailPoint {
    int32_t position[3];
    int32_t spawn_time;
    float age;
    float texture_v;
};

struct QorSnapshotParticleEffect {
    uint32_t id;
    uint16_t owner_slot, owner_signature;
    uint8_t source;
    uint8_t render_region;
    uint8_t type;
    uint8_t mode;
    uint8_t top_level_a, top_level_b;
    uint8_t light;
    uint16_t texture;
    uint32_t flags;
    int32_t emitter_int[3];
    float emitter_frac[3];
    uint32_t first_particle;
    uint16_t particle_count;
};

struct QorSnapshotParticle {
    uint32_t id;
    int32_t position_int[3];
    float position_frac[3];
    int32_t tail_int[3];
    float tail_frac[3];
    uint32_t colour;  // ARGB
    float size;
    uint16_t frame;  // 1-based
};

struct QorSnapshotMapEntry {
    uint16_t object_index;
    uint16_t label_offset;  // 0xFFFF none
    uint32_t size;
    uint32_t box_extent;
    int16_t heading[2];  // the craft's direction of travel, x and y, 1/32,768 units
    uint16_t icon;
    uint16_t distance;
    uint8_t iff;
    uint8_t category;
    uint8_t active_range_marker;
    uint8_t labelled;
    uint8_t motion_state_zero;
    uint8_t highlighted;
    uint8_t highlight_colour;
};

struct QorSnapshotFlightMap {
    uint8_t active;
    uint8_t destination_valid;
    uint16_t entry_count;
    uint16_t target_slot;
    uint16_t target_signature;
    uint16_t label_bytes_used;
    int32_t destination[3];
    QorSnapshotMapEntry entries[QOR_SNAPSHOT_MAX_MAP_ENTRIES];
    char labels[QOR_SNAPSHOT_MAP_LABEL_BYTES];
};

// ---- HUD section ----

struct QorSnapshotHudCrt {
    uint8_t visible, self, map, marker;
    uint16_t target_slot, target_signature;
    uint16_t component;
    uint16_t exclude_a, exclude_b;
    uint16_t viewport_width, viewport_height;
    uint16_t projection_b;
    int32_t projection_a;
    int32_t focus[3];
    int32_t distance;
    int32_t backstep[3];
    int16_t rows[9];
};

struct QorSnapshotHudPane {
    int16_t pane_id;  // 1-21
    uint8_t present;
    uint32_t epoch;
    int16_t x, y, width, height;
};

struct QorSnapshotHudGlyph {
    uint16_t pane_id;
    uint8_t character;
    uint8_t text_style;
    int16_t x, y;  // relative to the pane scope's origin
    uint8_t size;
    uint8_t advance;
    uint32_t colour;
};

struct QorSnapshotRadarBlip {
    uint16_t slot;
    uint16_t colour;
    uint8_t scope;
    uint8_t flag;
    int16_t x, y;
    int16_t kind;
};

struct QorSnapshotTargetBox {
    int16_t slot;
    uint16_t signature;
    uint16_t component;  // 0xFFFF for the whole object
    uint8_t colour;
    uint8_t selected;
    uint8_t layer;
    int32_t extent;
};

struct QorSnapshotHudHardpointLayout {
    uint32_t value_a;
    uint16_t value_b, value_c;
    uint32_t value_d;
};

// One laser or ion mount of the charge display below the reticle.
struct QorSnapshotHudChargeMount {
    uint8_t kind;  // 1 laser, 2 ion cannon
    uint8_t pad;
    int16_t x, y;  // the mount's aim point relative to the reticle centre, classic pixels, y down
};

struct QorSnapshotHud {
    uint8_t valid;
    uint8_t enabled;
    uint8_t frame_captured;
    uint8_t film_mfd_visible;
    float scale;
    uint32_t epoch;
    uint32_t mode;
    uint16_t elements;
    uint16_t craft_slot, craft_signature;
    uint8_t mfd_enabled[3];
    uint8_t mfd_pages[3];
    uint8_t mfd;
    uint8_t mfd_extra_a, mfd_extra_b;
    uint32_t colours[7];
    uint16_t craft_type;
    uint16_t model;
    uint16_t throttle;
    uint16_t speed;
    uint16_t engine_output;
    int32_t hull, hull_maximum;
    int32_t shields[2];
    int32_t shield_maximum;
    uint16_t craft_word;
    uint16_t features, features2;
    uint16_t systems, systems2;
    uint8_t craft_bytes_a_d[4];
    uint16_t craft_word2;
    uint8_t craft_bytes_e_g[3];
    uint8_t flash_a, flash_b;
    uint8_t shield_side;
    uint8_t craft_bytes_h_j[3];
    uint8_t laser_bank_selector, ion_bank_selector;
    uint16_t model_value_a;
    uint8_t model_value_b;
    uint16_t model_values_c[3];
    uint16_t shield_silhouette;
    uint32_t craft_value_a;
    uint16_t craft_value_b, craft_value_c;
    uint8_t craft_value_d;
    uint32_t craft_value2_a;
    uint16_t craft_value2_b;
    uint8_t hardpoint_byte0[16];
    uint8_t hardpoint_byte2[16];
    uint8_t hardpoint_byte3[16];
    uint16_t craft_word3;
    uint8_t craft_block1[11];
    uint8_t craft_block2[44];
    uint16_t target_slot, target_signature;
    uint16_t target_component;
    uint8_t target_valid;
    uint8_t status_flag_b;
    uint16_t distance_whole, distance_fraction;
    uint16_t target_shield, target_system;
    int16_t target_hull;
    char target_name[30];
    char target_status[30];
    uint8_t reticle_visible;
    uint8_t reticle_mode;
    uint8_t reticle_mode2;
    uint8_t lock;
    uint8_t in_range;
    uint8_t laser_hardpoints, warhead_hardpoints;
    uint8_t reticle_ready[16];
    uint8_t hardpoint_byte0_copy[16];
    uint16_t laser_hardpoint_indices[16];
    uint16_t warhead_hardpoint_indices[16];
    QorSnapshotHudHardpointLayout hardpoint_layout[8];
    int16_t aim_points[16][2];
    int16_t look_x, look_y;
    uint8_t seat;
    uint8_t seat_flag;
    uint8_t mouse_marker_valid;
    int8_t mouse_marker_x, mouse_marker_y;
    uint8_t threats[4];
    uint8_t threat_flash;
    // What the remastered HUD redraws of the classic craft block beyond the fields above.
    uint8_t beam_active;    // the beam weapon is on
    uint8_t crt_target;     // padlock view: the target arrow follows the look offsets
    uint16_t laser_colour;  // the first laser group's weapon type; 280 selects the red laser set
    // What the warhead lock colour is chosen by: 12 while the player's craft flies object type
    // 12's model (the faster lock), else the craft's object type; and the lock time gathered,
    // ticks. The type is the player's own craft's, not the target's: the classic reticle picks
    // the colour by the craft that locks.
    uint16_t lock_type;
    int16_t lock_timer;
    // The reticle's laser-list mounts of kind 1 and 2, in mount order (at most 10), and their
    // charges (signed): the lasers' first, then the ion cannons', each in mount order.
    uint8_t charge_mount_count;
    int8_t charges[QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS];
    QorSnapshotHudChargeMount charge_mounts[QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS];
    QorSnapshotHudCrt crt;
    QorSnapshotHudPane panes[QOR_SNAPSHOT_HUD_MAX_PANES];
    uint16_t pane_count;
    QorSnapshotHudGlyph glyphs[QOR_SNAPSHOT_HUD_MAX_GLYPHS];
    uint16_t glyph_count;
    uint16_t glyphs_dropped;
    uint16_t scope_errors;
    uint16_t radar_radius;
    uint8_t radar_marker_valid;
    uint8_t radar_marker_scope;
    int16_t radar_marker_x, radar_marker_y;
    QorSnapshotRadarBlip blips[QOR_SNAPSHOT_HUD_MAX_BLIPS];
    uint16_t blip_count;
    QorSnapshotTargetBox boxes[QOR_SNAPSHOT_HUD_MAX_BOXES];
    uint16_t box_count;
};
static_assert(sizeof(QorSnapshotHudChargeMount) == 6 && sizeof(QorSnapshotHud) == 76024 &&
                  offsetof(QorSnapshotHud, beam_active) == 614 && offsetof(QorSnapshotHud, crt) == 696,
              "HUD capture layout");

// ---- The record ----

struct QorSnapshot {
    uint64_t tick;  // 0 for the first committed tick, one more per commit
    uint32_t time;  // the flight's game clock at commit, game ticks
    int32_t scene_kind;

    QorSnapshotDraw draws[QOR_SNAPSHOT_MAX_DRAWS];
    uint32_t draw_count;
    QorSnapshotPaint paints[QOR_SNAPSHOT_MAX_PAINTS];
    uint32_t paint_count;
    QorSnapshotGlyph glyphs[QOR_SNAPSHOT_MAX_GLYPHS];
    uint32_t glyph_count;
    QorSnapshotModelPreview previews[QOR_SNAPSHOT_MAX_PREVIEWS];
    uint32_t preview_count;
    QorSnapshotLight lights[QOR_SNAPSHOT_MAX_LIGHTS];
    uint32_t light_count;
    QorSnapshotSurfaceEvent surface_events[QOR_SNAPSHOT_MAX_SURFACE_EVENTS];
    uint32_t surface_event_count;
    uint8_t restore_enabled;

    uint64_t frontend_generation;  // changes only when the file or group list changes
    QorSnapshotFrontendFile frontend_files[QOR_SNAPSHOT_MAX_FRONTEND_FILES];  // sorted by id
    uint32_t frontend_file_count;
    int16_t sprite_groups[QOR_SNAPSHOT_MAX_SPRITE_GROUPS];  // ascending
    uint32_t sprite_group_count;

    uint64_t opt_generation;
    QorSnapshotOptAsset opt_assets[QOR_SNAPSHOT_MAX_OPT_ASSETS];
    uint32_t opt_asset_count;
    uint64_t texture_generation;
    uint16_t texture_slots[QOR_SNAPSHOT_MAX_TEXTURE_SLOTS];
    uint32_t texture_slot_count;

    QorSnapshotFlightObject flight_objects[QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS];
    uint32_t flight_object_count;
    QorSnapshotFlightMap flight_map;
    QorSnapshotCamera camera;
    uint8_t hyperspace_phase;
    uint32_t hyperspace_ticks;
    QorSnapshotStreak streaks[QOR_SNAPSHOT_MAX_STREAKS];
    uint32_t streak_count;
    QorSnapshotCockpit cockpit;
    QorSnapshotLightPulse light_pulses[QOR_SNAPSHOT_MAX_LIGHT_PULSES];
    uint8_t light_pulses_active;
    QorSnapshotBackdrop backdrops[QOR_SNAPSHOT_MAX_BACKDROPS];
    uint32_t backdrop_count;
    QorSnapshotGlowMark glow_marks[QOR_SNAPSHOT_MAX_GLOW_MARKS];
    uint32_t glow_mark_count;
    QorSnapshotTrail trails[QOR_SNAPSHOT_MAX_TRAILS];
    uint32_t trail_count;
    QorSnapshotTrailPoint trail_points[QOR_SNAPSHOT_MAX_TRAIL_POINTS];
    uint32_t trail_point_count;
    QorSnapshotParticleEffect particle_effects[QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS];
    uint32_t particle_effect_count;
    QorSnapshotParticle particles[QOR_SNAPSHOT_MAX_PARTICLES];
    uint32_t particle_count;

    QorSnapshotHud hud;

    uint32_t dropped;  // records refused this tick because a capacity was reached
    uint8_t cursor_visible;
    int32_t cursor_x, cursor_y;
    char cursor_sprite[24];
};
// Readers rely on this fixed layout (natural alignment, fields in this order).
static_assert(sizeof(QorSnapshot) == 4025320, "snapshot record layout");

// Which sprite name comes from which resource file; entries are reused, never removed.
// Written only through the notes below (they keep a name index beside the table).
struct QorResourceBinding {
    char name[64];         // the key: the sprite name as the front end calls it
    char resource_id[40];  // normalised source path
    char path[256];        // source path as passed
    uint16_t frame_count;
    uint8_t active;
};

extern QorResourceBinding g_bindings[QOR_SNAPSHOT_MAX_BINDINGS];
extern int32_t g_binding_count;
extern int16_t g_frontend_active_groups[QOR_SNAPSHOT_MAX_SPRITE_GROUPS];
extern int32_t g_frontend_active_group_count;

// ---- Tick, commit and readers ----

// The commits forgotten and the tick count back at 0, as at program start; the resource
// bindings, sprite groups, sources and dump hook stay as they are.
void QorSnapshot_Reset(void);
void QorSnapshot_BeginTick(void);
void QorSnapshot_SetSceneKind(int32_t scene_kind);
void QorSnapshot_Commit(void);
// The copy being written during this tick, for the capture modules.
QorSnapshot *QorSnapshot_WriteCopy(void);
// The last committed copy; null before the first commit.
const QorSnapshot *QorSnapshot_Current(void);
// The copy committed before it; null before the second commit.
const QorSnapshot *QorSnapshot_Previous(void);

// The text dump runs inside the commit, on the finished write copy, before rotation.
typedef void (*QorSnapshotDumpFn)(const QorSnapshot *snapshot);
void QorSnapshot_SetDumpHook(QorSnapshotDumpFn dump);

// What the snapshot reads from the front end and the world, which live above it. Without
// sources the clip is the whole 640x480 screen, glyph colours are kept as given, and the commit
// records no lights, no cursor and restore enabled.
struct QorSnapshotSources {
    void (*clip_rect)(int32_t out_rect[4]);       // the front end's screen clip rectangle
    uint32_t (*glyph_colour)(uint32_t colour);    // a non-zero glyph colour as the front end's fade shows it
    void (*commit_world)(QorSnapshot *snapshot);  // restore flag, lights and cursor, at each commit
};
// Null clears them; the record is copied.
void QorSnapshot_SetSources(const QorSnapshotSources *sources);

// ---- Front-end 2D capture ----
// Every emit appends to the write copy whatever the scene kind; a record beyond its kind's
// capacity is refused and counted in dropped, never written over an older one.

void QorSnapshot_SetEmitTarget(int32_t target);
// kind 0-6; name may be null; source_rect is x, y, w, h or null.
void QorSnapshot_EmitSprite(int32_t kind, const char *name, int32_t frame, const int16_t *source_rect, int32_t dest_x,
                            int32_t dest_y, int32_t frame_width, int32_t frame_height, uint32_t tint,
                            uint32_t opaque_fill, int32_t orientation);
void QorSnapshot_EmitAtlasSprite(int32_t group, int32_t index, int32_t dest_x, int32_t dest_y, int32_t width,
                                 int32_t height);
void QorSnapshot_EmitPaint(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t extra_a,
                           int32_t extra_b, uint32_t colour);
void QorSnapshot_EmitGlyph(int32_t font, int32_t character, int32_t x, int32_t y, uint32_t colour);
// Copies the viewer's record whole and stamps the order and target into it; null is ignored.
void QorSnapshot_EmitModelPreview(const QorSnapshotModelPreview *view);
void QorSnapshot_EmitSurfaceEvent(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void QorSnapshot_EmitSurfaceEventAux(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                                     uint32_t extra);

void QorSnapshot_NoteResourceBinding(const char *path, const char *name, int32_t frames);
void QorSnapshot_NoteResourceFree(const char *name);
void QorSnapshot_NoteSpriteGroupLoad(int32_t group);
void QorSnapshot_NoteSpriteGroupFree(int32_t group);
void QorSnapshot_NoteSpriteGroupsReset(void);
