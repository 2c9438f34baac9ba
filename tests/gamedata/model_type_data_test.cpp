/*
 * Checks the text loader that fills the model type, definition, craft, hangar, backdrop, load pair
 * and silhouette tables. The first test loads the shipped data and pins rows that other parts of
 * the game depend on. The second feeds one short text with most record kinds and follows each
 * value to its table, and the third checks the message for each malformed text. The tables are
 * global, so what a load writes stays there until something resets or replaces it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "hud/hud.h"
#include "support/shipped_type_data.h"
#include "support/test_support.h"

namespace {

// Takes the text by value because the loader is given a writable buffer. That copy is gone on
// return, so names checked afterwards must have been copied out of it. The 256 is the size of the
// error array each caller declares.
int Load(std::string text, char *error)
{
    return ModelType_LoadTypeDataText("model_types.txt", text.data(), error, 256);
}

TEST(ModelTypeData, ShippedFileHoldsTheTellingRows)
{
    // The copy the build puts beside the program (this file's own path may be relative).
    char error[256] = "";
    // Stops the test on failure, since the rows below mean nothing without a loaded file; the
    // loader's message is printed.
    ASSERT_EQ(velmora_test::LoadShippedTypeData(error, sizeof error), 1) << error;
    // Masking and comparing with the same constant asks for the flag and lets other flags of the
    // row vary.
    EXPECT_EQ(g_modelTypeTable[1].kind_flags & MODEL_KIND_OPT, MODEL_KIND_OPT);
    EXPECT_EQ(g_modelTypeTable[1].list_flags & MODEL_LIST_NAMED, MODEL_LIST_NAMED);
    // The demo's craft show on the radar (list flag 0x01) and the player can target them (type flag 0x01).
    for (int type = 1; type <= 7; ++type) {
        EXPECT_EQ(g_modelTypeTable[type].list_flags & 0x01, 0x01) << "type " << type << " off the radar";
        EXPECT_EQ(g_modelTypeTable[type].type_flags & 0x01, 0x01) << "type " << type << " not targetable";
    }
    EXPECT_EQ(GetModelIndexFromType(1), 1);
    EXPECT_STREQ(g_modelDefs[1].model_name, "DemoFighter");
    EXPECT_EQ(g_modelTypeTable[238].list, 3051);
    EXPECT_EQ(g_modelTypeTable[537].kind_flags & MODEL_KIND_TEXTURE, MODEL_KIND_TEXTURE) << "the map's icons";
    EXPECT_EQ(g_modelTypeTable[537].list, 14800);
    EXPECT_EQ(g_modelTypeTable[308].list, 1);
    EXPECT_EQ(g_modelTypeTable[308].line, 30);
    // The definition number is separate from the type number: type 308 uses definition 249, while
    // types 1, 2 and 7 happen to match theirs.
    EXPECT_EQ(GetModelIndexFromType(308), 249);
    EXPECT_EQ(GetModelIndexFromType(2), 2) << "the demo's raider";
    EXPECT_EQ(g_modelDefs[1].acceleration, 110) << "the steering's figures";
    EXPECT_EQ(g_modelDefs[1].deceleration, 120);
    // What the computer pilots fly and fight with: every craft that moves turns, and the fighters
    // (the Kestrel, the Corsair and the Marauder) fire their wing lasers and stay in an attack
    // run for a few hits.
    for (int def : {1, 2, 3, 6, 7}) {
        // Adds the craft's name to a failure inside the loop, where the line number alone would
        // not tell which definition broke.
        SCOPED_TRACE(g_modelDefs[def].model_name);
        // Checks just that the three rates are positive, so the figures can be tuned without
        // touching this test.
        for (int k = 0; k < 3; k++) EXPECT_GT(g_modelDefs[def].perf_words[k], 0) << "rate " << k;
    }
    for (int def : {1, 2, 6}) {
        SCOPED_TRACE(g_modelDefs[def].model_name);
        EXPECT_GT(g_modelDefs[def].hitTolerance, 0);
        EXPECT_EQ(g_modelDefs[def].group_weapon_type[0], 280);
        EXPECT_EQ(g_modelDefs[def].group_kind[0], 1);
        EXPECT_EQ(g_modelDefs[def].group_count[0], 2);
    }
    EXPECT_EQ(GetModelIndexFromType(7), 7) << "the demo's corvette";
    EXPECT_EQ(g_modelTypeTable[7].line, 6);
    // Type 9 is inside the table but has no definition, which reads as 0xFFFF rather than as
    // definition 0.
    EXPECT_EQ(GetModelIndexFromType(9), 0xFFFF) << "a row the file does not list";
    // The battle station's Alpha: the Kestrel's model with a warhead launcher on its nose rack.
    EXPECT_EQ(GetModelIndexFromType(8), 17);
    // Both types share one model line but not one definition, so the launcher can differ without
    // changing type 1.
    EXPECT_EQ(g_modelTypeTable[8].line, g_modelTypeTable[1].line);
    EXPECT_EQ(g_modelDefs[17].launcher_capacity[0], 4);
    // The escort's Kestrel: a launcher pair on its racks 3 and 4, after its lasers, and chaff.
    EXPECT_EQ(g_modelDefs[1].launcher_first[0], 3);
    EXPECT_EQ(g_modelDefs[1].launcher_last[0], 4);
    // Must agree with the product of racks and load checked below, which is also 8.
    EXPECT_EQ(g_modelDefs[1].launcher_capacity[0], 8);
    EXPECT_EQ(g_modelDefs[1].countermeasure_capacity, 10);
    // Its figures: one launcher of two racks of four missiles, eight warheads.
    EXPECT_EQ(g_modelDefs[1].launcherType[0], 293);
    EXPECT_EQ(g_modelDefs[1].launcherRacks[0] * g_modelDefs[1].launcherLoad[0], 8);
    EXPECT_EQ(g_modelTypeTable[239].list, 12000) << "the HUD sheet's sprite group";
    // All three bits of 0x0E must be set; a plain non-zero test would pass with one.
    EXPECT_EQ(g_modelTypeTable[239].kind_flags & 0x0E, 0x0E) << "a texture type every flight loads";
    EXPECT_EQ(GetModelIndexFromType(0), 0);
    EXPECT_EQ(g_objectTypeTables[16], 16);
    // The reverse of the table read above: it takes an object type and gives the craft type that
    // lists it.
    EXPECT_EQ(Craft_FindCraftTypeForObjectType(7), 7);
    // The cockpit's reticle needs object type 12's model; every flight loads it, under a
    // definition that no craft the demo flies shares (that model's faster lock and energy steps).
    EXPECT_EQ(g_modelTypeTable[12].kind_flags & 0x09, 0x09);
    // Sharing definition 1 would pass the faster lock and energy steps on to the demo fighter.
    EXPECT_NE(GetModelIndexFromType(12), GetModelIndexFromType(1));
    EXPECT_EQ(g_modelTypeTable[12].list, g_modelTypeTable[1].list) << "the demo fighter's model";
    EXPECT_EQ(g_modelTypeTable[12].line, g_modelTypeTable[1].line);
    EXPECT_EQ(g_shieldSilhouetteSpriteIdByObjectType[1], 100) << "the player's fighter has a silhouette";
}

TEST(ModelTypeData, DefinitionsCraftAndHangarRecords)
{
    char error[256] = "";
    // A comment line may stand before the header. The pair for 105 is given twice, with another
    // pair between, to show that the last one counts.
    ASSERT_EQ(Load("# lead\nvelmora-model-types 1\n"
                   "def 3 name=Wing shield_flag=1 shield=400 hull=0x100 speed=90 agility2=7 warhead_type2=286 "
                   "warhead_load3=-65536 points=350 rating_weight=12 displacement_limit=900 hit_tolerance=4 "
                   "emitter_strength=200\n"
                   "craft 40 9\nhangar 308 Hangar.opt\nbackdrop 12 487 5\npair 105 106\npair 110 111\n"
                   "pair 105 107\nsilhouette 71 4600\n",
                   error),
              1)
        << error;
    EXPECT_STREQ(g_modelDefs[3].model_name, "Wing");
    // Numbers may be written in hexadecimal: 0x100 is 256.
    EXPECT_EQ(g_modelDefs[3].hull_strength, 256);
    // The numbered keys count from 1: agility2 fills agility_b, warhead_type2 index 1 and
    // warhead_load3 index 2.
    EXPECT_EQ(g_modelDefs[3].agility_b, 7);
    EXPECT_EQ(g_modelDefs[3].warhead_types[1], 286);
    // Loads are signed, so a negative value must come through unchanged.
    EXPECT_EQ(g_modelDefs[3].warhead_loads[2], -65536);
    EXPECT_EQ(g_modelDefs[3].point_value, 350);
    EXPECT_EQ(g_modelDefs[3].rating_weight, 12);
    EXPECT_EQ(g_modelDefs[3].displacement_limit, 900);
    EXPECT_EQ(g_modelDefs[3].hitTolerance, 4);
    EXPECT_EQ(g_modelDefs[3].engineEmitterStrength, 200);
    // The craft record gives the craft type first and the object type second.
    EXPECT_EQ(g_objectTypeTables[40], 9);
    EXPECT_STREQ(g_hangarModelFiles[308], "Hangar.opt");
    EXPECT_EQ(g_backdropTypeTable[12].modelType, 487);
    EXPECT_EQ(g_backdropTypeTable[12].flags, 5);
    EXPECT_EQ(ObjectType_GetLoadPair(105), 107) << "a later record replaces an earlier one";
    EXPECT_EQ(ObjectType_GetLoadPair(110), 111);
    // A type without a pair answers 0, which is why a pair naming type 0 is refused in the next
    // test.
    EXPECT_EQ(ObjectType_GetLoadPair(5), 0);
    EXPECT_EQ(g_shieldSilhouetteSpriteIdByObjectType[71], 4600);
    // Empties the global tables again, so the made-up rows do not reach the tests that follow.
    ModelType_ResetTables();
    EXPECT_EQ(g_shieldSilhouetteSpriteIdByObjectType[71], 0) << "emptied with the other tables";
}

TEST(ModelTypeData, MalformedLinesNameFileAndLine)
{
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"velmora-model-types 2\n", "model_types.txt:1: expected the header \"velmora-model-types 1\""},
        {"", "model_types.txt:0: expected the header \"velmora-model-types 1\""},
        {"velmora-model-types 1\n\ntype 557 kind=1\n", "model_types.txt:3: bad row number after type"},
        {"velmora-model-types 1\ntype 4 kind=256\n", "model_types.txt:2: bad number for kind=256"},
        {"velmora-model-types 1\ntype 4 colour=1\n", "model_types.txt:2: unknown key in colour=1"},
        {"velmora-model-types 1\ntype 4 kind\n", "model_types.txt:2: expected key=value, got kind"},
        {"velmora-model-types 1\ndef 1 warhead_type4=3\n", "model_types.txt:2: unknown key in warhead_type4=3"},
        {"velmora-model-types 1\ncraft 232 1\n", "model_types.txt:2: bad craft or object type after craft"},
        {"velmora-model-types 1\nhangar 5 A.opt\n", "model_types.txt:2: not a hangar or course type after hangar"},
        {"velmora-model-types 1\nhangar 308 ..\\x.opt\n", "model_types.txt:2: bad model file name after hangar"},
        {"velmora-model-types 1\nship 1 2\n", "model_types.txt:2: unknown record ship"},
        {"velmora-model-types 1\nbackdrop 0 300 1\n",
         "model_types.txt:2: bad index, model type or flags after backdrop"},
        {"velmora-model-types 1\nbackdrop 1 300 8\n",
         "model_types.txt:2: bad index, model type or flags after backdrop"},
        {"velmora-model-types 1\nbackdrop 1 300\n", "model_types.txt:2: expected three values after backdrop"},
        {"velmora-model-types 1\npair 0 3\n", "model_types.txt:2: bad object types after pair"},
        {"velmora-model-types 1\nsilhouette 72 100\n",
         "model_types.txt:2: bad object type or silhouette id after silhouette"},
        {"velmora-model-types 1\nsilhouette 5 150\n",
         "model_types.txt:2: bad object type or silhouette id after silhouette"},
        {"velmora-model-types 1\nsilhouette 5 4700\n",
         "model_types.txt:2: bad object type or silhouette id after silhouette"},
    };
    for (const Case &c : cases) {
        // Starts empty for each case, so a message left by the one before cannot pass for this
        // one's.
        char error[256] = "";
        EXPECT_EQ(Load(c.text, error), 0);
        EXPECT_STREQ(error, c.message);
        // No text gives row 5 a valid kind, so it must still read 0 after the refused load.
        EXPECT_EQ(g_modelTypeTable[5].kind_flags, 0);
    }
}

}  // namespace
