// The demo data's controls as the rooms load them: the side bars slide out of their corners and,
// open, lie under every button they carry; each sprite button the briefing, debriefing and tech
// library draw is a raw picture that fits its button; each demo craft has an icon in the map's
// sheets and in the in-flight map's sprite groups.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "gamedata/ship_list.h"
#include "gamedata/sprite_resource.h"
#include "rooms/frontend_sidebar.h"

namespace {

using DemoControls = velmora_test::DemoScreenTest;

// The screen rectangle (inclusive) of frame f of a side bar.
FrontendRect bar_frame_rect(const char *name, int right, int32_t f)
{
    FrontendRect at = {0, 0, -1, -1}, sprite = {0, 0, -1, -1};
    const FrontImage *image = FrontImage_GetImage(name);
    if (!image || !FrontendSidebar_GetRect(name, right, &at)) return sprite;
    if (!FrontImage_GetAtlasSpriteBounds(&sprite, image->atlasGroup, image->atlasFirstSprite + f)) return sprite;
    FrontendDraw_RectOffsetXY(&sprite, at.x0, at.y0);
    return sprite;
}

TEST_F(DemoControls, SideBarsSlideOutOfTheirCornersAndOpenUnderTheirButtons)
{
    for (int right = 0; right < 2; ++right)
        for (int n = 1; n <= 5; ++n) {
            char name[16];
            snprintf(name, sizeof name, "%s%d", right ? "rightbar" : "leftbar", n);
            SCOPED_TRACE(name);
            const FrontImage *image = FrontImage_GetImage(name);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->frameCount, 20);
            int32_t last_width = 0;
            for (int32_t f = 0; f < 20; ++f) {
                const FrontendRect r = bar_frame_rect(name, right, f);
                const int32_t width = r.x1 - r.x0 + 1;
                ASSERT_GT(width, 0) << f;
                // Each frame sits in its corner: against the screen's edge and its bottom.
                EXPECT_EQ(right ? r.x1 : r.x0, right ? 639 : 0) << f;
                EXPECT_EQ(r.y1, 479) << f;
                if (f >= 1 && f <= 9) {
                    EXPECT_GT(width, last_width) << "opening, frame " << f;
                }
                if (f >= 11) {
                    EXPECT_LT(width, last_width) << "closing, frame " << f;
                }
                last_width = width;
            }
            EXPECT_LT(bar_frame_rect(name, right, 0).x1 - bar_frame_rect(name, right, 0).x0, 20) << "closed";
            // Open, the bar lies under each of its n buttons: the left bar's from rectangle 0 on,
            // the right bar's down from rectangle 9.
            for (int32_t f : {9, 10}) {
                const FrontendRect open = bar_frame_rect(name, right, f);
                for (int b = 0; b < n; ++b) {
                    const FrontendRect &button = g_frontendSidebarButtonRects[right ? 9 - b : b];
                    EXPECT_TRUE(open.x0 <= button.x0 && open.x1 >= button.x1 && open.y0 <= button.y0 &&
                                open.y1 >= button.y1)
                        << "button " << (right ? 9 - b : b) << " in frame " << f;
                }
                const FrontendRect &beyond = g_frontendSidebarButtonRects[right ? 9 - n : n];
                if (n < 5) {
                    EXPECT_TRUE(right ? open.x0 > beyond.x0 : open.x1 < beyond.x1) << "no socket for button " << n;
                }
            }
        }
}

TEST_F(DemoControls, EverySpriteButtonIsARawPictureThatFitsItsButton)
{
    // The briefing's and debriefing's buttons and tabs, the tech library's and the tally logos;
    // the buttons are tinted by their pixels' level, so they must be raw.
    const char *const buttons[] = {"forward",    "stop",       "reverse",  "briefing",  "todrecord",
                                   "Vxrecord",   "begin",      "back",     "leave",     "misoverview",
                                   "playerstat", "misdebrief", "hints",    "nextgenus", "nextcraft",
                                   "zoom",       "rotation",   "lighting", "kzvlogo1",  "sollogo1"};
    for (const char *name : buttons) {
        SCOPED_TRACE(name);
        const FrontImage *image = FrontImage_GetImage(name);
        ASSERT_NE(image, nullptr);
        ASSERT_GT(image->frameCount, 0);
        const FrontImageFrame &f = image->frames[0];
        EXPECT_EQ(f.isRle, 0);
        EXPECT_LE(f.width, 25);
        EXPECT_LE(f.height, 25);
        int lit = 0;
        for (int32_t i = 0; i < f.width * f.height; ++i) lit += f.pixels[i] != 0;
        EXPECT_GT(lit, f.width * f.height / 6) << "a glyph, not an empty picture";
    }
    // The caption bars the mission briefing draws at (60, 372) frame its caption strip.
    for (const char *bar : {"briefbartour", "briefbarcom", "briefbarfam"}) {
        FrontendRect r;
        ASSERT_EQ(FrontImage_GetResourceRect(bar, &r), 1) << bar;
        EXPECT_GE(60 + r.x1, 574) << bar;
        EXPECT_GE(372 + r.y1, 416) << bar;
    }
}

TEST_F(DemoControls, EveryDemoCraftHasItsIconOnBothMaps)
{
    ASSERT_EQ(FrontImage_LoadResourceList("frontres\\mapicons\\mapicons.lst"), 1);
    ASSERT_NE(g_shipList, nullptr);
    // The in-flight map's icon numbers of craft types 1 to 7.
    const int flight_icon[7] = {100, 200, 300, 400, 1200, 1300, 900};
    for (int32_t type = 1; type <= 7; ++type) {
        SCOPED_TRACE(type);
        const ShipListEntry &e = g_shipList[g_shipTypeToShipListIndex[type]];
        ASSERT_EQ(e.type, type);
        FrontendRect icon;
        memcpy(&icon, (const uint8_t *)&e + 280, sizeof icon);
        ASSERT_TRUE(icon.x1 > icon.x0 && icon.y1 > icon.y0) << "the catalogue's icon rectangle";
        for (const char *sheet : {"lmapicon0", "lmapicon1", "lmapicon2", "lmapicon3", "lmapicon4", "lgreyicon"}) {
            const FrontImage *image = FrontImage_GetImage(sheet);
            ASSERT_NE(image, nullptr) << sheet;
            const FrontImageFrame &f = image->frames[0];
            ASSERT_EQ(f.isRle, 0) << sheet;
            ASSERT_LT(icon.x1, f.width) << sheet;
            ASSERT_LT(icon.y1, f.height) << sheet;
            int set = 0, area = (icon.x1 - icon.x0 + 1) * (icon.y1 - icon.y0 + 1);
            for (int32_t y = icon.y0; y <= icon.y1; ++y)
                for (int32_t x = icon.x0; x <= icon.x1; ++x) set += f.pixels[y * f.width + x] != 0;
            EXPECT_GT(set, area / 4) << sheet << ": a shape fills its cell";
            EXPECT_LT(set, area) << sheet << ": with the cell's corners clear";
        }
        for (int group = 14610; group <= 14650; group += 10) {
            SpriteResource_LoadGroup(group);
            EXPECT_NE(SpriteResource_ResolveSprite(group, flight_icon[type - 1]), nullptr) << group;
        }
    }
    SpriteResource_LoadGroup(14800);
    EXPECT_GE(SpriteResource_GetGroupSpriteCount(14800), 13) << "texture frames 1 to 13";
    FrontImage_UnloadResourceList("frontres\\mapicons\\mapicons.lst");
}

}  // namespace
