// The render list: the frame's objects that survived culling, a singly linked list over a fixed
// array of 1,664 entries so it sorts in place by depth. The flight view, the hangar and the map
// fill it in turn within one frame.
#pragma once

#include <stdint.h>

enum { RENDER_LIST_CAPACITY = 1664 };

struct RenderListEntry {
    int32_t depth;   // the sort key, normally the view depth
    int32_t object;  // object slot (16 bits used)
    RenderListEntry *next;
    int32_t viewX, viewY, viewZ;
    int32_t clip;  // clip code of the cull
    int32_t size;  // projected size in pixels
};
static_assert(sizeof(RenderListEntry) * RENDER_LIST_CAPACITY == 66560, "the VISIBLEOBJECTS block");

extern RenderListEntry *g_renderListHead;
extern int32_t g_renderObjectListCount;

void RenderList_Reset(void);
// Adds at the front of the list; ignored once 1,664 entries are in use.
void RenderList_QueueObject(int32_t slot, int32_t depth, int32_t view_x, int32_t view_y, int32_t view_z, int32_t clip,
                            int32_t size);
// Stable merge sorts of the linked list: equal depths keep their list order.
void RenderList_SortDepthAscending(void);
void RenderList_SortDepthDescending(void);

// The map's loose visibility test against the player's camera: 1 when seen; leaves the view
// position in viewX, viewY, viewZ. Objects are never dropped for being small.
int32_t RenderList_ProjectObjectBoundsForCulling(int32_t slot, int32_t radius, int32_t player);

// The map camera of the player (automatic, free or object camera), with its look offsets eased
// towards their targets between frames.
void FlightMap_UpdateCamera(int32_t player);
// One easing step of a look offset towards its target: half the distance, at least 16 (never
// past the target), at most 4,096.
int32_t FlightMap_EaseTowards(int32_t value, int32_t target);
// The look pitch of the automatic camera at a tilt level (1-127; 127 looks straight down).
int32_t FlightMap_TiltLookPitch(int32_t tilt);
// The pickable object nearest the centre of the player's map view, or 0xFFFF.
int32_t FlightMap_PickObjectNearestScreenCenter(int32_t player);
// Four corner brackets of a box in the software frame, clipped to the flight viewport.
void FlightMap_DrawObjectBoxCorners(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour);
// The corner stroke length along a box side.
int32_t FlightMap_CornerStrokeLength(int32_t side);
// The map's distance label: whole and hundredths of (distance x 161) / 65,536, "99.99" when too
// far. Counted in 64 bits so far objects never wrap. Returns the text length.
int32_t FlightMap_FormatDistance(uint32_t distance, char *out, int32_t size);

enum { FLIGHT_MAP_ICON_TYPES = 223 };
// Map icon by object type: the icon number x 100, 0 for none.
extern const uint16_t g_flightMapIconByObjectType[FLIGHT_MAP_ICON_TYPES];

// The object's IFF code: its mobile object's, else its flight group's (255 none).
int32_t FlightMap_ObjectIff(int32_t slot);
// By IFF code; codes outside 0-4 take the default.
uint32_t FlightMap_IffIconColour(int32_t iff);
int32_t FlightMap_IffIconGroup(int32_t iff);
int32_t FlightMap_IffBoxColour(int32_t iff);

// The local player's map: objects far to near, the side of the grid plane away from the camera
// first, the grid, then the camera's side; the HUD after.
void FlightMap_RenderView(void);
// The sorted list's objects on or above (above set) or below the grid plane Z = -65,536.
void FlightMap_DrawObjectPass(int32_t above);
// The reference grid: 33 lines each way on the plane Z = -65,536 in palette colour 49.
void FlightMap_DrawGrid(void);
// The object's IFF icon centred on its screen point.
void FlightMap_DrawObjectIconAtViewPos(int32_t slot, int32_t view_x, int32_t view_y, int32_t view_z);
