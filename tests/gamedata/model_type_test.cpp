/*
 * Tests the lookups and the combat rating that work on the model type and definition tables,
 * without loading any model file. SetUp empties the tables and marks each type as having no
 * definition; a test then fills in just the rows it needs. The rating tests put their figures in
 * definition 7 and use type 2, changing a few fields between calls.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/opt_model.h"

namespace {

class ModelTypeTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
        // A zeroed row would point at definition 0, so 0xFFFF has to be written after the memset
        // to mean no definition.
        for (int32_t t = 0; t < MODEL_TYPE_COUNT; t++) g_modelTypeTable[t].model_def = 0xFFFF;
    }
    void TearDown() override
    {
        memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
        memset(g_modelDefs, 0, sizeof g_modelDefs);
    }
    // A craft whose figures alone give e + a + v = sum, so n = trunc(sum * 0.25 * 0.727).
    static void craft(int32_t type, uint8_t type_class, int32_t hull)
    {
        g_modelTypeTable[type].model_def = 7;
        g_modelTypeTable[type].type_class = type_class;
        ModelDef *d = &g_modelDefs[7];
        // With the flag set and a strength of 0 the shield adds nothing; a cleared flag would
        // count as 10.
        d->shield_flag = 1;
        d->shield_strength = 0;
        d->hull_strength = hull;
    }
};

TEST_F(ModelTypeTest, ModelIndexLookup)
{
    g_modelTypeTable[5].model_def = 12;
    EXPECT_EQ(GetModelIndexFromType(5), 12);
    EXPECT_EQ(GetModelIndexFromType(6), 0xFFFF);
    // A type outside the table gives -1, while a row without a definition gives 0xFFFF, so callers
    // have to handle both.
    EXPECT_EQ(GetModelIndexFromType(557), -1);
    EXPECT_EQ(GetModelIndexFromType(-1), -1);
}

TEST_F(ModelTypeTest, CraftTypeMap)
{
    for (int32_t i = 1; i <= 16; i++) g_objectTypeTables[i] = (uint16_t)i;
    // Object type 9 now stands at craft types 9 and 40; the lookup must give the lower one.
    g_objectTypeTables[40] = 9;
    EXPECT_EQ(Craft_FindCraftTypeForObjectType(9), 9);
    EXPECT_EQ(Craft_FindCraftTypeForObjectType(16), 16);
    EXPECT_EQ(Craft_FindCraftTypeForObjectType(300), 0);
    EXPECT_EQ(Craft_FindCraftTypeForObjectType(0), 0);
}

TEST_F(ModelTypeTest, WarheadKinds)
{
    // The kinds skip the gap in the types: 287 gives 1 and 291 gives 2. Other types come back
    // unchanged, so type 1 also gives 1, and the caller must know it has a warhead.
    const int32_t cases[][2] = {{286, 0}, {287, 1}, {291, 2}, {296, 7}, {290, 290}, {297, 297}, {1, 1}};
    for (const auto &c : cases) EXPECT_EQ(ObjectType_GetWarheadKindIndex(c[0]), c[1]) << c[0];
}

TEST_F(ModelTypeTest, FloatingHardpointBit)
{
    g_modelTypeTable[3].type_flags = MODEL_TYPE_FLOATING_HARDPOINTS;
    EXPECT_EQ(ModelDef_IsFloatingHardpointModel(3), 1);
    EXPECT_EQ(ModelDef_IsFloatingHardpointModel(4), 0);
    EXPECT_EQ(ModelDef_IsFloatingHardpointModel(900), 0);
}

TEST_F(ModelTypeTest, WeaponValues)
{
    EXPECT_EQ(ModelDef_WeaponValue(280), 250);
    EXPECT_EQ(ModelDef_WeaponValue(293), 65000);
    EXPECT_EQ(ModelDef_WeaponValue(298), 500);
    // The types just outside 280 to 298 are worth nothing.
    EXPECT_EQ(ModelDef_WeaponValue(279), 0);
    EXPECT_EQ(ModelDef_WeaponValue(299), 0);
}

TEST_F(ModelTypeTest, CombatRatingWithoutDefinition)
{
    // 5 is also the lowest rating a small craft gets, so a missing definition looks like a weak
    // craft.
    EXPECT_EQ(ComputeCraftCombatRating(20), 5);
    EXPECT_EQ(ComputeCraftCombatRating(557), 5);
}

TEST_F(ModelTypeTest, CombatRatingRounding)
{
    // e = hull / 200 (no shield); n = trunc(e * 0.18175).
    struct Case {
        // Picks the scale for e: in these cases class 3 multiplies it by 4, classes 4 and 5 by 16,
        // and class 0 leaves it alone.
        uint8_t type_class;
        int32_t hull;
        int32_t rating;
    } cases[] = {
        {0, 13300, 10},         // e 66: n 11.99 -> 11 -> 10
        {0, 13300 + 1200, 15},  // e 72: n 13.08 -> 13 -> 15
        {0, 2200, 5},           // e 11: n 1.99 -> 5
        {0, 0, 5},
        {4, 2000, 50},    // large: e 10 * 16 = 160 -> n 29 -> 50
        {5, 400, 50},     // large below 25 -> 50
        {4, 10000, 150},  // e 50 * 16 = 800 -> n 145 -> 150
        {3, 10000, 35},   // medium: e 200 -> n 36 -> 35
    };
    for (const Case &c : cases) {
        // Rewrites the same definition each time; speed, agility and warheads stay zero from
        // SetUp, so hull and class alone decide.
        craft(2, c.type_class, c.hull);
        EXPECT_EQ(ComputeCraftCombatRating(2), c.rating) << c.hull << " class " << (int)c.type_class;
    }
}

TEST_F(ModelTypeTest, CombatRatingFigures)
{
    craft(2, 0, 0);
    ModelDef *d = &g_modelDefs[7];
    d->shield_flag = 0;  // s counts 10, e = 5
    d->speed = 100;      // v = 50
    d->agility_a = 30;
    d->agility_b = 30;
    d->agility_c = 31;                           // a = 30
    EXPECT_EQ(ComputeCraftCombatRating(2), 15);  // 85 * 0.18175 = 15.4
    // One launcher of type 280 (250), no load: 25; mode 4 doubles it to 50.
    d->warhead_types[0] = 280;
    d->warhead_counts[0] = 1;
    EXPECT_EQ(ComputeCraftCombatRating(2), 20);  // 110 -> 19.99 -> 19 -> 20
    d->warhead_modes[0] = 4;
    EXPECT_EQ(ComputeCraftCombatRating(2), 25);  // 135 -> 24.5 -> 25
    // Floating hardpoints: a load below 1.0 adds nothing.
    g_modelTypeTable[2].type_flags = MODEL_TYPE_FLOATING_HARDPOINTS;
    // Loads are 16.16 fixed point: 0x8000 is 0.5, whose whole part is 0.
    d->warhead_loads[0] = 0x8000;
    EXPECT_EQ(ComputeCraftCombatRating(2), 15);
    d->warhead_loads[0] = 4 << 16;               // 4 * 1 * 250 / 10 = 100
    // The mode is still 4 but does not double this sum; 200 in place of 100 would give 285 ->
    // 51.8.
    EXPECT_EQ(ComputeCraftCombatRating(2), 35);  // 185 -> 33.6 -> 35
    // A weapon type outside the weapons counts nothing.
    d->warhead_types[0] = 300;
    EXPECT_EQ(ComputeCraftCombatRating(2), 15);
}

TEST_F(ModelTypeTest, HangarLoadOfOtherType)
{
    // Set to a known value, so that the checks below show a refused type leaves it alone.
    g_loadingModel = 0;
    EXPECT_EQ(Hangar_LoadCraftModelByType(0), 0);
    EXPECT_EQ(g_loadingModel, 0);
    EXPECT_EQ(Hangar_LoadCraftModelByType(5), 0);
    EXPECT_EQ(g_loadingModel, 0);
    EXPECT_EQ(ModelType_IsHangarType(308), 1);
    // 405 is the last type in the range, and 406 falls outside.
    EXPECT_EQ(ModelType_IsHangarType(405), 1);
    EXPECT_EQ(ModelType_IsHangarType(406), 0);
}

}  // namespace
