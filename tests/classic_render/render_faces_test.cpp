// The polygon clipper, face emission with its cache, splits, mip choice and passes, and the
// quad routines, over tiny polygons and meshes drawn into the recording back end.
#include <math.h>

#include "classic_render/glow_mark.h"
#include "classic_render/render_fixture.h"
#include "classic_render/render_quad.h"
#include "classic_render/renderer.h"
#include "combat/render_batch_pool.h"
#include "flight/fe_disk_io.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "hud/hud.h"

namespace {

// Shared vertex store for the clipper tests. Corners fill the front, and each crossing the clipper
// makes is appended at g_clipVertCursor, so with two corners loaded the first crossing is
// verts[2].
ClipVertex verts[64];

// Loads a polygon and resets the clipper's globals, so no state carries over between cases. The
// index list starts as 0, 1, 2 and so on, and the cursor stands just past the last corner.
void Polygon(std::initializer_list<ClipVertex> corners)
{
    int32_t i = 0;
    for (const ClipVertex &c : corners) verts[i] = c, g_clipIdxA[i] = i, ++i;
    g_clipCountA = i;
    g_clipCountB = 0;
    g_clipVertCursor = i;
    // Must match the size of verts, since the clipper appends there. A test that wants a smaller
    // limit has to set it after this call.
    g_clipVertCapacity = 64;
    g_clipOccurred = 0;
}

// Builds a corner nearer than view depth 1. It holds view-space x and y instead of screen ones,
// and q is depth minus 1, so it is negative: z = -3 gives q = -4. A projected vertex has a
// positive q of 256 over depth.
ClipVertex Behind(float vx, float vy, float z, float red = 0)
{
    ClipVertex c = {};
    c.x = vx, c.y = vy, c.q = z - 1.0f, c.alpha = 1.0f, c.red = red;
    return c;
}

TEST_F(RenderViewTest, ClipperKeepsInsideAndTouchingVertices)
{
    Polygon({At(10, 10), At(50, 10), At(30, 40)});
    ASSERT_EQ(RenderClip_ClipPolygon(verts, 0, 1), 3);
    EXPECT_EQ(g_clipOccurred, 0);
    // Four stages keep the cyclic order: 0, 1, 2.
    EXPECT_EQ(g_clipIdxA[0], 0);
    EXPECT_EQ(g_clipIdxA[1], 1);
    EXPECT_EQ(g_clipIdxA[2], 2);

    Polygon({At(10, 0), At(50, 10), At(30, 40)});
    ASSERT_EQ(RenderClip_ClipPolygon(verts, 0, 1), 3) << "a vertex on y = 0 is inside";
    EXPECT_EQ(g_clipOccurred, 0);
    // The cursor is still at the corner count, so no crossing was made for the touching vertex.
    EXPECT_EQ(g_clipVertCursor, 3);
}

TEST_F(RenderViewTest, ClipperCrossesEdgesAndTheNearPlane)
{
    // Only the first corner is left of x = 0. Both of its edges cross that side, so two crossings
    // replace it: 3 - 1 + 2 = 4.
    Polygon({At(-10, 10), At(30, 10), At(30, 40)});
    ASSERT_EQ(RenderClip_ClipPolygon(verts, 0, 1), 4);
    EXPECT_EQ(g_clipOccurred, 1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_GE(verts[g_clipIdxA[i]].x, 0.0f);

    // Each run of corners behind is replaced by two crossings: one behind leaves 3 - 1 + 2 = 4,
    // two leave 3 - 2 + 2 = 3, and three leave nothing to cross.
    struct Case {
        const char *name;
        int behind;
        int32_t left;
    } cases[] = {{"one behind", 1, 4}, {"two behind", 2, 3}, {"three behind", 3, 0}};
    for (const Case &c : cases) {
        ClipVertex a = At(30, 30, 64), b = At(34, 30, 64), d = At(32, 34, 64);
        if (c.behind >= 1) a = Behind(-2, 0, -10);
        if (c.behind >= 2) b = Behind(2, 0, -10);
        if (c.behind >= 3) d = Behind(0, 2, -10);
        Polygon({a, b, d});
        EXPECT_EQ(RenderClip_ClipNearOnly(verts), c.left) << c.name;
        // A negative q marks a corner still in view space, so none may survive the near stage.
        for (int32_t i = 0; i < g_clipCountA; ++i) EXPECT_GE(verts[g_clipIdxA[i]].q, 0.0f) << c.name;
    }
}

TEST_F(RenderViewTest, NearCrossingLiesAtDepthOneAndMatchesBothWays)
{
    // The edge runs from depth 4 (q = 64) to depth -3. It reaches depth 1 after 3 of its 7 units,
    // so a linear blend puts red at about 0.43.
    ClipVertex front = At(32, 32, 256.0f / 4.0f), back = Behind(0, 0, -3, 1.0f);
    front.red = 0.0f;
    Polygon({front, back});
    // Clips the same edge in both directions, as two faces sharing it would. Each call appends one
    // crossing, at 2 and 3, and they must agree or the faces would not meet.
    RenderClip_ClipPolyNear(0, 1, verts);
    RenderClip_ClipPolyNear(1, 0, verts);
    ASSERT_EQ(g_clipVertCursor, 4);
    EXPECT_FLOAT_EQ(verts[2].q, g_projScale) << "the crossing is at view depth 1";
    EXPECT_FLOAT_EQ(verts[2].red, verts[3].red);
    EXPECT_FLOAT_EQ(verts[2].x, verts[3].x);
    EXPECT_GT(verts[2].red, 0.0f);
    EXPECT_LT(verts[2].red, 1.0f);
}

TEST_F(RenderViewTest, TextureCoordinatesFollowViewDepthUnlessDepthsMatch)
{
    // Equal q: u follows the screen parameter.
    Polygon({At(-10, 10, 2, 0), At(10, 10, 2, 1)});
    // With x from -10 to 10 the left side cuts the edge at its middle, so u is halfway from 0 to
    // 1.
    RenderClip_ClipPolyLeft(0, 1, verts);
    EXPECT_NEAR(verts[2].u, 0.5f, 1e-6);
    // Depth 1 to 3: the crossing halfway on screen lies at depth 1.5 of its 1..3 run.
    Polygon({At(-10, 10, 256.0f, 0), At(10, 10, 256.0f / 3, 1)});
    RenderClip_ClipPolyLeft(0, 1, verts);
    // q is linear on screen: halfway between 256 and 85.33 it is 170.67, which is depth 1.5. So u
    // is (1.5 - 1) / 2 = 0.25, where a plain screen blend would give 0.5.
    float zn = 256.0f / verts[2].q;
    EXPECT_NEAR(verts[2].u, (zn - 1.0f) / 2.0f, 1e-5);
}

TEST_F(RenderViewTest, ClipVertexArrayIsBounded)
{
    Polygon({At(-10, 10), At(30, -10), At(70, 30), At(30, 70)});
    // Four corners leave one free slot, yet cutting off the left corner alone needs two crossings.
    // Set after Polygon, which puts the capacity back to 64.
    g_clipVertCapacity = 5;
    RenderClip_ClipPolygon(verts, 0, 1);
    // Only the bound is checked. How the polygon looks once the slots run out is left open.
    EXPECT_LE(g_clipVertCursor, 5);
}

TEST_F(RenderViewTest, DepthValuesAndColours)
{
    ClipVertex v = At(1, 2, 256.0f);
    v.red = 1.0f, v.green = 0.5f, v.blue = -1.0f;
    g_capVertexAlpha = 0;
    g_d3dVertexCount = 0;
    int32_t i = RenderScene_EmitFlightVertex(0, &v);
    const FlightVertex &o = g_flightVertexBuffer[i];
    // In this depth mode nearer means smaller: q = 256 is depth 1, and the formula comes to 1 /
    // 2049, about 0.0005. A q near 0 would give nearly 1.
    EXPECT_FLOAT_EQ(o.sz, 1.0f - 2048.0f * 256.0f / (256.0f + 2048.0f * 256.0f));
    EXPECT_EQ(o.diffuse, 0xFFFFD000u) << "red capped, green 208, blue floored";
    g_capVertexAlpha = 1;
    EXPECT_EQ(g_flightVertexBuffer[RenderScene_EmitFlightVertex(0, &v)].diffuse >> 24, 0xFEu);
    // A tiny q is a very distant vertex. In mode 0 its depth value would fall almost to 0, so it
    // is held at g_renderMinD3DDepth.
    v.q = 1e-9f;
    g_std3DZCmpMode = 0;
    EXPECT_FLOAT_EQ(g_flightVertexBuffer[RenderScene_EmitFlightVertex(0, &v)].sz, g_renderMinD3DDepth);
    // The mode is a global, so it is put back for the code that runs next.
    g_std3DZCmpMode = 2;
}

// One mesh of projected vertices and faces, drawn straight through the face emitter.
struct TinyMesh {
    // Face records laid end to end, 16 integers each: corners in 0 to 3, the same corners again in
    // 4 to 7, coordinate pairs in 8 to 11, and -1 in the rest.
    std::vector<int32_t> records;
    std::vector<float> uv;
    ModelNodeWalkState context = {};
    // Copied to each visible face by Draw. The tests set near_field to minus the number of corners
    // behind the viewer, and 0 when there are none.
    int32_t near_field = 0, lod = 0;
    // Appends one face of at most four corners and four pairs, since a fifth would spill into the
    // next group of the record. Unused slots stay -1, so a triangle has -1 as its fourth corner
    // and an empty pair list means no coordinates.
    void Face(std::initializer_list<int32_t> corners, std::initializer_list<int32_t> uvs)
    {
        int32_t r[16];
        for (int k = 0; k < 16; ++k) r[k] = -1;
        int k = 0;
        for (int32_t c : corners) r[k] = c, r[4 + k] = c, ++k;
        k = 0;
        for (int32_t t : uvs) r[8 + k++] = t;
        records.insert(records.end(), r, r + 16);
    }
    // Fills the global vertex and visible-face lists, then draws all the faces added so far. The
    // output counts are not reset, so results of several draws add up unless the test clears them.
    void Draw(std::vector<ClipVertex> projected, int deferred = 0)
    {
        for (size_t i = 0; i < projected.size(); ++i) g_projVertList[i] = projected[i];
        // The pointers are taken afresh on each draw, because adding a face can move the vector's
        // storage.
        context.faces = (const uint8_t *)records.data();
        context.face_count = (int32_t)records.size() / 16;
        context.tex_coords = uv.data();
        context.tex_coord_count = (int32_t)uv.size() / 2;
        context.proj_vert_first = 0;
        context.proj_vert_count = (int32_t)projected.size();
        context.vis_face_first = 0;
        context.vis_face_count = context.face_count;
        // A non-null marker sends the faces to the deferred chain; null draws them straight into
        // the frame buffers.
        context.deferred_marker = deferred ? this : nullptr;
        for (int32_t f = 0; f < context.face_count; ++f) {
            // Cleared before the fields are set, so nothing from an earlier mesh stays in the
            // shared list.
            g_visFaceList[f] = {};
            g_visFaceList[f].face_id = g_visFaceList[f].face_index = f;
            g_visFaceList[f].near_field = near_field;
            g_visFaceList[f].lod_size = lod;
        }
        RenderScene_DrawMeshFaces(&context);
    }
};

TEST_F(RenderViewTest, QuadSharingItsCoordinatesEmitsFourVertices)
{
    TinyMesh m;
    // Pair i goes with corner i, so both triangles of the quad ask for the same vertex and pair
    // combinations.
    m.uv = {0, 0, 1, 0, 1, 1, 0, 1};
    m.Face({0, 1, 2, 3}, {0, 1, 2, 3});
    m.Draw({At(10, 10, 1, 0, 0), At(50, 10, 1, 1, 0), At(50, 50, 1, 1, 1), At(10, 50, 1, 0, 1)});
    EXPECT_EQ(g_d3dVertexCount, 4);
    ASSERT_EQ(g_d3dIndexCount, 2);
    EXPECT_EQ(g_triBuffer[1].v[0], g_triBuffer[0].v[0]) << "the second triangle reuses the cached vertices";
    // The quad is split as a fan from its first corner: 0, 1, 2 and then 0, 2, 3.
    EXPECT_EQ(g_triBuffer[1].v[1], g_triBuffer[0].v[2]);
    EXPECT_EQ(g_triBuffer[0].preset, g_d3dRenderStateTexturedMesh + 512) << "the frame's first textured triangle";
    EXPECT_EQ(g_triBuffer[1].preset, g_d3dRenderStateTexturedMesh);
    EXPECT_EQ(g_flightVertexBuffer[0].diffuse >> 24, 0xFEu);
}

TEST_F(RenderViewTest, VertexWithTwoPairsIsEmittedTwice)
{
    TinyMesh m;
    m.uv = {0, 0, 1, 0, 1, 1, 0.5f, 0.5f};
    m.Face({0, 1, 2}, {0, 1, 2});
    m.Face({0, 2, 3}, {3, 2, 1});  // vertex 0 with another pair
    // The first face emits three vertices. The second reuses vertex 2, which has pair 2 in both,
    // and adds vertex 0 with pair 3 and vertex 3 with pair 1: 3 + 2 = 5.
    m.Draw({At(10, 10, 1, 0, 0), At(50, 10, 1, 1, 0), At(50, 50, 1, 1, 1), At(10, 50, 1, 0.5f, 0.5f)});
    EXPECT_EQ(g_d3dVertexCount, 5) << "vertex 0 twice, the others once";
    EXPECT_EQ(g_d3dIndexCount, 2);
}

TEST_F(RenderViewTest, FacesWhollyBehindDrawNothingAndInsideMeshesSkipEdges)
{
    TinyMesh m;
    m.Face({0, 1, 2}, {});
    m.near_field = -3;
    m.Draw({Behind(0, 0, -1), Behind(1, 0, -1), Behind(0, 1, -1)});
    EXPECT_EQ(g_d3dIndexCount, 0);
    // One corner behind: the near stage makes a quad of it, drawn as two triangles.
    TinyMesh one;
    one.Face({0, 1, 2}, {});
    one.near_field = -1;
    one.Draw({Behind(0, 0, -1), At(40, 30, 64), At(30, 40, 64)});
    EXPECT_EQ(g_d3dIndexCount, 2);
    // Draws append to the frame buffers, so the counts are cleared to make the next checks see one
    // mesh only.
    g_d3dVertexCount = g_d3dIndexCount = 0;

    // A face that crosses the right edge is clipped, unless the mesh is flagged as inside.
    TinyMesh wide;
    wide.Face({0, 1, 2}, {});
    wide.Draw({At(10, 10), At(100, 10), At(10, 50)});
    // The corner at x = 100 is replaced by two crossings, which gives four vertices.
    EXPECT_EQ(g_d3dVertexCount, 4);
    g_d3dVertexCount = g_d3dIndexCount = 0;
    // With this flag the edge stages are skipped, and the corner at x = 100 goes out as it is.
    g_meshRenderFlags = 0x20;
    wide.Draw({At(10, 10), At(100, 10), At(10, 50)});
    EXPECT_EQ(g_d3dVertexCount, 3);
    g_meshRenderFlags = 0;
}

TEST_F(RenderViewTest, DeferredMeshesWaitForTheChainFlush)
{
    TinyMesh m;
    m.Face({0, 1, 2}, {});
    m.Draw({At(10, 10), At(50, 10), At(10, 50)}, 1);
    // Deferred faces keep their vertices in the batch, so the frame buffers stay empty and the
    // later flush makes just one submission.
    EXPECT_EQ(g_d3dVertexCount, 0);
    EXPECT_EQ(g_meshDeferredBatch->triangle_count, 1);
    EXPECT_EQ(g_meshDeferredBatch->triangles[0].preset, g_d3dRenderStateDeferredAlphaMesh);
    RenderScene_FlushGeometry();
    ASSERT_EQ(g_std3DRecording.submission_count, 1);
    EXPECT_EQ(g_std3DRecording.runs[0].word, Std3DRecorder_Carried(g_d3dRenderStateDeferredAlphaMesh));
    EXPECT_EQ(g_meshDeferredBatch->triangle_count, 0) << "a fresh head";
}

TEST_F(RenderViewTest, FullBuffersFlushAndFullBatchesStartANewHead)
{
    TinyMesh m;
    // The faces share three corners, which the vertex cache would emit once. The crossing set up
    // below defeats that: each face becomes a quad, so 300 faces ask for some 1200 vertices and
    // 600 triangles.
    for (int f = 0; f < 300; ++f) m.Face({0, 1, 2}, {});
    std::vector<ClipVertex> p = {At(10, 10), At(50, 10), At(10, 50)};
    // Every face a crossing: fresh vertices per face.
    p[1].x = 100;
    m.Draw(p);
    EXPECT_GE(g_std3DRecording.submission_count, 1);
    EXPECT_LE(g_d3dVertexCount, g_maxBatchVerts);
    EXPECT_LE(g_d3dIndexCount, g_maxBatchTris);

    TinyMesh d;
    for (int f = 0; f < 200; ++f) d.Face({0, 1, 2}, {});
    d.Draw(p, 1);
    EXPECT_NE(g_meshDeferredBatch->next, nullptr) << "the deferred chain grew";
    int32_t total = 0;
    // Walks the chain before any flush, since flushing would put a fresh head in its place.
    for (RenderBatch *b = g_meshDeferredBatch; b; b = b->next) {
        EXPECT_LE(b->vertex_count, RENDER_BATCH_VERTS);
        total += b->triangle_count;
    }
    // 200 faces clipped to two triangles each, so none is lost where one batch ends and the next
    // begins.
    EXPECT_EQ(total, 400);
}

TEST_F(RenderViewTest, MipLevelByFaceSize)
{
    // Static, so a buffer or cache that still holds a surface's address after the test points to
    // live memory.
    static Std3DTextureSurface levels[6];
    D3DINFO info = {};
    info.level_count = 4;
    // All six slots are filled, beyond the level count, so a level picked past the end shows up as
    // a wrong address.
    for (int l = 0; l < 6; ++l) info.levels[l] = &levels[l];
    struct Case {
        // A larger face_size picks a higher level, up to level_count - 1: 5000 gives level 3 of
        // four but level 1 of two. An 8 by 8 texture stays at level 0 whatever the size.
        int32_t w, h, face_size, level_count, level;
    } cases[] = {
        {256, 256, 5000, 4, 3},
        {256, 256, 200, 4, 0},
        {8, 8, 100000, 4, 0},
        {256, 256, 5000, 2, 1},
    };
    for (const Case &c : cases) {
        info.header.width = c.w;
        info.header.height = c.h;
        info.header.pixel_count = c.w * c.h;
        info.level_count = c.level_count;
        TinyMesh m;
        m.Face({0, 1, 2}, {});
        m.context.hw_texture = &info;
        m.context.texture_desc = &info.header;
        m.lod = c.face_size;
        g_d3dVertexCount = g_d3dIndexCount = 0;
        m.Draw({At(10, 10), At(30, 10), At(10, 30)});
        ASSERT_EQ(g_d3dIndexCount, 1);
        EXPECT_EQ(g_triBuffer[0].texture, &levels[c.level]) << c.w << " at " << c.face_size;
    }
}

TEST_F(RenderViewTest, SecondPassCopiesTheFaceWithWhite)
{
    static Std3DTextureSurface base, light;
    D3DINFO info = {};
    info.level_count = 1;
    info.levels[0] = &base;
    // The light map is what calls for the second pass; the base texture alone is drawn in the
    // first.
    info.light_maps[0] = &light;
    TinyMesh m;
    m.Face({0, 1, 2}, {});
    m.context.hw_texture = &info;
    m.Draw({At(10, 10), At(50, 10), At(10, 50)});
    ASSERT_EQ(g_meshPass2Batch->triangle_count, 1);
    // The copy carries opaque white in place of the face's own shaded colour.
    EXPECT_EQ(g_meshPass2Batch->vertices[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(g_meshPass2Batch->triangles[0].texture, &light);
    EXPECT_EQ(g_meshPass2Batch->triangles[0].preset, g_d3dRenderStateMeshPass2);
}

// ---- Quads and sprites -------------------------------------------------------------------------

TEST_F(RenderViewTest, SpriteDepthAndTheFirstFrameAlphaCap)
{
    static Std3DTextureSurface surface = Tex(16, 16);
    // The -1 lands in the member named unused, which the sprite code treats as the colour word:
    // 0xFFFFFFFF, opaque white.
    SpriteTexLevelImage frame = {(uint8_t *)&surface, 16, 16, -1, 0};
    RenderQuadPlacement p = {32, 32, 0x7FFFFFFF, 0, 512};
    RenderQuad_DrawRotatedSprite(&p, &frame, 0x8E12);
    // The cap is written back into the caller's frame, lowering alpha from 0xFF to 0xFE.
    EXPECT_EQ((uint32_t)frame.unused, 0xFEFFFFFFu);
    ASSERT_EQ(g_d3dVertexCount, 4);
    // The farthest possible placement is held just short of 1.
    EXPECT_FLOAT_EQ(g_flightVertexBuffer[0].sz, 1.0f - g_renderMinD3DDepth);
    EXPECT_EQ(g_d3dIndexCount, 2);
    EXPECT_FLOAT_EQ(g_flightVertexBuffer[0].sx - g_flightVertexBuffer[1].sx, 32.0f) << "half-extents of 16 at 1.0";

    // Restores full alpha, so a second capping would be seen.
    frame.unused = (int32_t)0xFFFFFFFFu;
    RenderQuad_DrawRotatedSprite(&p, &frame, 0x8E12);
    EXPECT_EQ((uint32_t)frame.unused, 0xFFFFFFFFu) << "only the frame's first sprite";
    g_capVertexAlpha = 1;
    frame.unused = (int32_t)0xFF000000u;
    RenderQuad_DrawRotatedSprite(&p, &frame, 0x8E12);
    EXPECT_EQ((uint32_t)frame.unused, 0xFF000000u);
}

TEST_F(RenderViewTest, PolygonThatWouldNotFitFlushesFirst)
{
    static Std3DTextureSurface surface = Tex(16, 16);
    SpriteTexLevelImage frame = {(uint8_t *)&surface, 16, 16, -1, 0};
    RenderQuadPlacement p = {32, 32, 100, 0, 512};
    // Leaves room for three vertices when the sprite needs four. The buffer must be flushed before
    // the first is added, or the polygon would be split over two submissions.
    g_d3dVertexCount = g_maxBatchVerts - 3;
    RenderQuad_DrawRotatedSprite(&p, &frame, 0x8E12);
    EXPECT_EQ(g_std3DRecording.submission_count, 1);
    EXPECT_EQ(g_d3dVertexCount, 4);
}

TEST_F(RenderViewTest, TexturedQuadNearClipAndSquareTextures)
{
    static Std3DTextureSurface surface = Tex(64, 16);
    SpriteTexLevelImage frame = {(uint8_t *)&surface, 64, 16, -1, 0};
    int32_t behind[4][3] = {{-10, -10, -5}, {10, -10, -5}, {10, 10, -5}, {-10, 10, -5}};
    RenderQuad_DrawTextured3D(behind, &frame, 0x8E12);
    EXPECT_EQ(g_d3dVertexCount, 0) << "wholly behind the viewer";
    // One corner lies at depth 0, where there is no projection, so the quad has to be cut at the
    // near plane and not dropped.
    int32_t touching[4][3] = {{-10, -10, 0}, {10, -10, 100}, {10, 10, 100}, {-10, 10, 100}};
    RenderQuad_DrawTextured3D(touching, &frame, 0x8E12);
    EXPECT_GT(g_d3dVertexCount, 0);
    g_d3dVertexCount = g_d3dIndexCount = 0;

    g_pStd3DCurDevice->square_only = 1;
    int32_t front[4][3] = {{-10, -10, 100}, {10, -10, 100}, {10, 10, 100}, {-10, 10, 100}};
    RenderQuad_DrawTextured3D(front, &frame, 0x8E12);
    ASSERT_EQ(g_d3dVertexCount, 4);
    float max_v = 0;
    for (int i = 0; i < 4; ++i) max_v = fmaxf(max_v, g_flightVertexBuffer[i].tv);
    // On a square-only device the 64 by 16 image takes up the top of a 64 by 64 texture, so v ends
    // at 16 / 64.
    EXPECT_FLOAT_EQ(max_v, 0.25f);
    g_pStd3DCurDevice->square_only = 0;
}

TEST_F(RenderViewTest, GlowIsFourTrianglesAroundItsCentre)
{
    static Std3DTextureSurface surface = Tex(8, 8);
    // The centre comes first and the four corners follow in order around it. Each triangle joins
    // the centre to two neighbouring corners.
    int32_t points[5][3] = {{0, 0, 100}, {-5, -5, 100}, {5, -5, 100}, {5, 5, 100}, {-5, 5, 100}};
    RenderQuad_DrawGlow(points, 100, &surface, 0x80FF0000u, 0xFFFFFFFFu);
    ASSERT_EQ(g_d3dIndexCount, 4);
    EXPECT_EQ(g_triBuffer[0].preset, g_d3dRenderStateGlowQuad);
    EXPECT_EQ(g_flightVertexBuffer[0].diffuse, 0xFFFFFFFFu) << "the centre has the core colour";
    EXPECT_EQ(g_flightVertexBuffer[1].diffuse, 0x80FF0000u);
}

TEST_F(RenderViewTest, ModelTexturePresets)
{
    struct Case {
        int32_t type;
        int bilinear;
        float hud_scale;
        uint8_t frame_flags;
        uint32_t preset;
    } cases[] = {
        {239, 1, 1.0f, 0, 0x8E12},    {239, 1, 1.5f, 0, 0x8F92}, {537, 1, 1.0f, 0, 0x8E12},
        {300, 1, 1.0f, 0, 0x8F92},    {300, 0, 1.0f, 0, 0x8E12}, {300, 1, 1.0f, 0x20, 0x8792},
        {300, 0, 1.0f, 0x20, 0x8612},
    };
    for (const Case &c : cases) {
        g_bilinearEnabled = c.bilinear;
        g_flightHudScaleFactor = c.hud_scale;
        // The member named reserved holds the frame flags. Flag 0x20 takes 0x0800 out of the
        // preset (0x8F92 to 0x8792), and filtering adds 0x0180 (0x8E12 to 0x8F92). Types 239 and
        // 537 go without the filtering bits at a HUD scale of 1.0.
        g_modelTypeTable[c.type].reserved = c.frame_flags;
        EXPECT_EQ(RenderQuad_ModelTexturePreset(c.type), c.preset) << c.type;
        g_modelTypeTable[c.type].reserved = 0;
    }
    g_bilinearEnabled = 0;
    g_flightHudScaleFactor = 1.0f;
}

TEST_F(RenderViewTest, RecordingBackEndGivesTheExactRuns)
{
    static Std3DTextureSurface a = Tex(8, 8), b = Tex(8, 8);
    FlightVertex v[4] = {};
    // A run ends when the preset or the texture changes. Triangles 0 and 1 share both; 2 changes
    // the preset, 3 the texture, and 4 has no texture: four runs from five triangles.
    FlightTriangle t[5] = {{{0, 1, 2}, 0x9813, &a},
                           {{0, 2, 3}, 0x9813, &a},
                           {{0, 1, 2}, 0x8E13, &a},
                           {{0, 1, 2}, 0x8E13, &b},
                           {{0, 1, 2}, 0x8E13, nullptr}};
    // Caching gives each surface its handle. The runs are told apart by handle, so the two must
    // differ.
    std3D_AddToTextureCache(&a);
    std3D_AddToTextureCache(&b);
    ASSERT_NE(a.texture_handle, b.texture_handle);
    // The calls go in a fixed order: lock, vertices, begin instructions, triangles, execute.
    std3D_LockExecuteBuffer();
    EXPECT_EQ(std3D_AddVertices(v, 4), 1);
    std3D_BeginInstructions();
    // An empty list is accepted and must leave no run behind, which the run count below confirms.
    EXPECT_EQ(std3D_AddTriangles(t, 0), 1);
    std3D_AddTriangles(t, 5);
    std3D_ExecuteBuffer();
    ASSERT_EQ(g_std3DRecording.submission_count, 1);
    const Std3DRecordedSubmission &s = g_std3DRecording.submissions[0];
    EXPECT_EQ(s.vertex_count, 4);
    EXPECT_EQ(s.triangle_count, 5);
    ASSERT_EQ(s.run_count, 4);
    struct Run {
        uint32_t preset;
        Std3DTextureSurface *texture;
        int32_t first, count;
    } want[] = {{0x9813, &a, 0, 2}, {0x8E13, &a, 2, 1}, {0x8E13, &b, 3, 1}, {0x8E13, nullptr, 4, 1}};
    for (int i = 0; i < 4; ++i) {
        // Runs of all submissions share one array, so a submission's own start at first_run.
        const Std3DRecordedRun &r = g_std3DRecording.runs[s.first_run + i];
        EXPECT_EQ(r.word, Std3DRecorder_Carried(want[i].preset)) << i;
        EXPECT_EQ(r.handle, want[i].texture ? want[i].texture->texture_handle : 0u) << i;
        EXPECT_EQ(r.first, want[i].first) << i;
        EXPECT_EQ(r.count, want[i].count) << i;
    }
    std3D_LockExecuteBuffer();
    std::vector<FlightVertex> many(513);
    EXPECT_EQ(std3D_AddVertices(many.data(), 513), 0) << "past the batch limit";
    EXPECT_EQ(std3D_AddVertices(many.data(), 512), 1);
    std3D_ExecuteBuffer();
}

TEST_F(RenderViewTest, BatchPoolReusesItsBatches)
{
    int before = RenderBatch_PoolTotal();
    // Each flush needs a fresh head. The total stays level only if flushed batches go back to the
    // pool and are taken again.
    for (int i = 0; i < 5; ++i) RenderScene_FlushDeferredMeshBatches();
    EXPECT_EQ(RenderBatch_PoolTotal(), before) << "no allocation per frame";
    for (int i = 0; i < 5; ++i) RenderBatch_AllocMeshPassBatches();
    EXPECT_EQ(RenderBatch_PoolTotal(), before) << "a new flight takes the old heads back";
}

}  // namespace

namespace {

TEST_F(RenderViewTest, GlowLayersCopyCoveredFacesWithTheirScale)
{
    static Std3DTextureSurface mark = Tex(8, 8);
    MeshGlowLayerEntry entry = {2.0f, 0x80FF8000u, &mark};
    // One entry for each face of the mesh, looked up by face index; nonzero means the layer covers
    // that face.
    uint16_t covers[2] = {0, 1};  // face 1 only
    GlowMarkMeshEntry layer = {};
    layer.layerCount = 1;
    layer.layers[0] = entry;
    layer.faceOn = covers;
    layer.faceCount = 2;
    TinyMesh m;
    m.Face({0, 1, 2}, {});
    m.Face({0, 2, 3}, {});
    m.context.glow_layer_count = 1;
    m.context.glow_layers[0] = &layer;
    std::vector<ClipVertex> p = {At(10, 10), At(50, 10), At(50, 50), At(10, 50)};
    // Each vertex brings its own position within the layer, which the layer's scale then turns
    // into texture coordinates.
    for (ClipVertex &v : p) v.layer_count = 1, v.layers[0][0] = 0.25f, v.layers[0][1] = -0.25f;
    m.Draw(p);
    // The layer chain is flushed after the mesh: frame buffers first, then the layer.
    ASSERT_EQ(g_std3DRecording.submission_count, 2);
    const Std3DRecordedSubmission &s = g_std3DRecording.submissions[1];
    // The mesh has two faces but only the covered one is copied.
    EXPECT_EQ(s.triangle_count, 1);
    EXPECT_EQ(g_std3DRecording.runs[s.first_run].word, Std3DRecorder_Carried(g_d3dRenderStateMultiTextureMesh));
    // The test does not cache the surface itself, so the handle shows that drawing the layer did.
    EXPECT_NE(mark.texture_handle, 0u);
    EXPECT_EQ(g_std3DRecording.runs[s.first_run].handle, mark.texture_handle);
    const FlightVertex &v = g_std3DRecording.vertices[s.first_vertex];
    EXPECT_EQ(v.diffuse, 0x80FF8000u);
    // The position is scaled and then centred on 0.5: 0.25 * 2 + 0.5 = 1, and for v -0.25 * 2 +
    // 0.5 = 0.
    EXPECT_FLOAT_EQ(v.tu, 0.25f * 2.0f + 0.5f);
    EXPECT_FLOAT_EQ(v.tv, -0.25f * 2.0f + 0.5f);
}

TEST_F(RenderViewTest, HardwareWalkFacesAreUntexturedAndNearClippedAtMinusOne)
{
    TinyMesh m;
    m.Face({0, 1, 2}, {});
    m.near_field = -1;
    std::vector<ClipVertex> p = {Behind(0, 0, -1), At(40, 30, 64), At(30, 40, 64)};
    // The lists are filled by hand because TinyMesh::Draw goes through RenderScene_DrawMeshFaces,
    // while this test calls the single-face routine directly.
    for (size_t i = 0; i < p.size(); ++i) g_projVertList[i] = p[i];
    m.context.faces = (const uint8_t *)m.records.data();
    m.context.face_count = 1;
    m.context.proj_vert_count = 3;
    m.context.vis_face_count = 1;
    g_visFaceList[0] = {};
    g_visFaceList[0].near_field = -1;
    RenderScene_ClipAndEmitFace(&m.context);
    ASSERT_EQ(g_d3dIndexCount, 2) << "the near stage made a quad";
    EXPECT_EQ(g_triBuffer[0].preset, g_d3dRenderStateUntexturedFace);
    EXPECT_EQ(g_triBuffer[0].texture, nullptr);
    EXPECT_EQ(g_flightVertexBuffer[0].diffuse, 0xC0000008u);
    // The near-field count is overwritten once the face is clipped, so the entry must be set again
    // before it can stand for a corner behind.
    EXPECT_EQ(g_visFaceList[0].near_field, g_flightVpHeight);
    EXPECT_EQ(g_capVertexAlpha, 0);
}

TEST_F(RenderViewTest, MissingTextureRecordDrawsTheDefaultTexture)
{
    static Std3DTextureSurface white = Tex(8, 8);
    static SpriteTexLevelImage frames[2] = {};
    frames[1].image = (uint8_t *)&white;
    g_modelTypeTable[237].frames = frames;
    // Frames are counted from 1 here, so frame 2 is frames[1], the only one given an image.
    g_modelTypeTable[237].line = 2;
    g_modelTypeTable[237].type_flags = FEDISKIO_TEX_ONE_LEVEL;  // one level a frame
    TinyMesh m;
    m.Face({0, 1, 2}, {});
    // The context has no texture record, which is what makes the face fall back to the default
    // texture.
    m.Draw({At(10, 10), At(50, 10), At(10, 50)});
    ASSERT_EQ(g_d3dIndexCount, 1);
    EXPECT_EQ(g_triBuffer[0].texture, &white) << "type 237's frame 2";
    // The fallback surface was made resident by the draw itself.
    EXPECT_EQ(g_std3DRecording.residents, 1);
    // The table is global and would otherwise go on pointing at this test's frames.
    g_modelTypeTable[237] = {};
}

}  // namespace
