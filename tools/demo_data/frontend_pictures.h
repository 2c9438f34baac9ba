// The front end's painted pictures: room backgrounds, the concourse hall and its doors, the
// robot, the briefing room and the squadron badge, in the file forms the rooms load.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/dat_writer.h"

// A 640 x 480 BMP: a dark screen with a bevelled panel of w x h and a title bar in the tone.
std::vector<uint8_t> Pictures_Screen(const std::string &title, int w, int h, uint8_t r, uint8_t g, uint8_t b);
// The combat simulator's room: the multiplayer pod (36, 148)-(318, 256), the single-player pod
// (384, 252)-(630, 424) and the door out (326, 22)-(412, 148), where the menu's hot spots are.
std::vector<uint8_t> Pictures_CombatPods(void);
// A w x h BMP: a raised panel in the colour with an optional label (buttons, frame pieces).
std::vector<uint8_t> Pictures_Panel(const std::string &label, int w, int h, uint8_t r, uint8_t g, uint8_t b);
// An FLC of a labelled door whose two leaves slide open over `frames` frames onto a lit room.
std::vector<uint8_t> Pictures_Door(const std::string &label, int w, int h, int frames, uint8_t r, uint8_t g, uint8_t b);
// An FLC of the concourse's robot, bobbing and blinking.
std::vector<uint8_t> Pictures_Robot(int w, int h, int frames);
// An FLC of the concourse's duty console in the bottom-left corner (drawn at (0, 240)), its
// lights coming on frame by frame.
std::vector<uint8_t> Pictures_ConcourseConsole(int frames);
// The concourse hall behind the doors, its sky transparent, with the doors' name plates.
formats::DatImage Pictures_ConcourseHall(int16_t group, uint16_t id);
// The briefing room's background: map grid and narration panel.
std::vector<uint8_t> Pictures_Briefing(int multiplayer);
// The flight-loading screen's background: a title above the progress trough and the glass the
// briefing's lines are listed on.
std::vector<uint8_t> Pictures_Loading(void);
// The options datapad's background: a handheld's casing around its glass (31, 26)-(605, 435).
std::vector<uint8_t> Pictures_Datapad(void);
// The loading bar's pieces: 0 its start cap, 1 one column, 2 its spark.
std::vector<uint8_t> Pictures_ProgressPiece(int piece);
// The new pilot's screen: the registry's title and crest behind the name prompt.
std::vector<uint8_t> Pictures_PilotRegistry(void);
// The name prompt's panel, a 640 x 480 picture clear around it.
std::vector<uint8_t> Pictures_NamePanel(void);
// The squadron badge turning.
std::vector<uint8_t> Pictures_SquadronBadge(int frames);
// The tech library's background: stars and a planet.
std::vector<uint8_t> Pictures_TechGlobe(void);
// The tech library's overlays as catalogue sprites: kind 0 the frame over the whole screen,
// kind 1 the title plate at (172, 0).
formats::DatImage Pictures_Overlay(int16_t group, uint16_t id, int kind);
