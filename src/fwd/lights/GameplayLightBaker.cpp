/*
 * Drives the bake as a scene-graph node, one share of work a frame. RenderChildren queues a job
 * that runs BakeStep before the frame is drawn: it builds the octree, steps the visibility scan,
 * lays out the atlas and builds the baked level, and from then on refines the light map. The flags
 * m_octreeBuilt, m_laidOut and m_bakeStopped record how far this has come, and TakeSceneRoot sets
 * them all back for a new scene. Once baked nodes exist, ApplyToElements gives them the light map
 * and hides the objects they replace. The baked object is held through its loader handler, with
 * one child node for each of its layers.
 */
#include "fwd/lights/GameplayLightBaker.h"

#include "fwd/lights/GameplayBakedLevel.h"
#include "fwd/lights/GameplayRendererNode.h"
#include "fwd/render/RenderElement.h"

#include "core/math/BoundingBox.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/raytrace/RaytraceSky.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderContextWorldScope.h"
#include "fwd/render/RenderLayerOverlay.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "resource/Object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Tessarine::Fwd {

namespace {

// The largest float. Bounds start as +max and -max, so a box that nothing was added to has its
// maximum below its minimum, which is how an empty scene is recognised.
constexpr float kNoBounds = 3.4028235e38f;
const char* const kBakerSource = "GameplayLightingNode";
// Counts the living baker nodes; the effect below is shared by them and dropped with the last one.
uint32_t g_bakerUsers = 0;
uint32_t g_bakedLevels = 0; // names the baked objects' loader entries
Core::Ref<BaseShader> g_bakerEffect;

// A triangle's bake-set number from the scan: its bake set, else the
// catch-all set while it is active, else 0; without a scan the catch-all
// set (the caller then chooses by facing).
uint32_t ScannedBakeSet(const GameplayBakeScan::Results& scan, uint32_t t)
{
    if (scan.m_active.empty()) return GameplayBake::kCatchAllBakeSet;
    // A claimed set wins. The active flag is looked at only when the scan left the number at 0.
    if (t < scan.m_bakeSet.size() && scan.m_bakeSet[t] != 0) return scan.m_bakeSet[t];
    return t < scan.m_active.size() && scan.m_active[t] != 0 ? GameplayBake::kCatchAllBakeSet : 0;
}

void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Refinement iterations worth a record: 1, 10, 100, ...
bool IsRecordedIteration(uint32_t iteration)
{
    while (iteration >= 10 && iteration % 10 == 0) iteration /= 10;
    // The loop strips trailing zeros: 100 becomes 10, then 1, and is recorded; 120 stops at 12 and
    // 20 at 2, so neither is. 0 is not recorded either.
    return iteration == 1;
}

} // namespace

void GameplayLightingNode::Job::Execute(RenderContext* context, RenderManager* manager)
{
    // The node's destructor clears this pointer, so a job that outlives its node does nothing.
    if (!m_node) return;
    if (m_visualise) {
        // After pass 1 the previews go on the layer, in their own depth.
        RenderLayerOverlayScope overlay(context, manager, true);
        m_node->Visualise(context);
        return;
    }
    // The bake comes first, so a light map or baked level made in this call is already known to
    // ApplyToElements. The elements are handled even while the bake is paused or stopped, because
    // existing baked nodes still need their light map.
    if (m_node->IsBaking() && !m_node->IsBakeStopped()) m_node->BakeStep(context, manager);
    m_node->ApplyToElements(manager);
}

GameplayLightingNode::GameplayLightingNode()
    : m_skybox("Skybox", 1000), m_bakeJob(new Job(this, false)), m_visualiseJob(new Job(this, true))
{
    ++g_bakerUsers;
    m_skybox.AddAcceptedType(631);
    for (int k = 0; k < 3; ++k) m_boundsMin[k] = kNoBounds, m_boundsMax[k] = -kNoBounds;
}

GameplayLightingNode::~GameplayLightingNode()
{
    // The jobs are cut off before anything else is torn down, as either may still be held
    // elsewhere and run later.
    m_bakeJob->m_node = nullptr;
    m_visualiseJob->m_node = nullptr;
    DestroyBakedNodes();
    SetBakedObject(nullptr, nullptr);
    m_refiner.Release();
    m_octree.ReleaseBuffers();
    m_builtInShader.Reset();
    // The last baker drops the shared effect; a baker created afterwards loads it again.
    if (--g_bakerUsers == 0) g_bakerEffect.Reset();
}

// An active shader set on the node wins over the built-in one. The built-in effect is loaded on
// first use, and since a null result is not remembered as a failure, a call made before the device
// exists is simply tried again by the next one.
BaseShader* GameplayLightingNode::GetEffect()
{
    if (m_activeShader) return m_activeShader;
    if (!m_builtInShader) {
        if (!g_bakerEffect && D3D11::RenderDevice::GetInstance())
            g_bakerEffect = BaseShader::CreateFromEmbedded("GameplayLightBaker.fx");
        m_builtInShader = g_bakerEffect;
    }
    return m_builtInShader.Get();
}

void GameplayLightingNode::QueueJobs(Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !manager) return;
    // Covers a node that was given a parent without having a scene root yet; the first parent
    // becomes the root.
    if (!m_sceneRoot && GetNumParents() > 0) TakeSceneRoot(GetParent(0));
    // Until the bake starts, the objects and their bounds follow the scene
    // (objects load and move into place after the baker is set up).
    if (m_sceneRoot && !m_octreeBuilt) {
        CollectBakeObjects(m_sceneRoot);
        // The grid depends on the bounds just collected. Both stop changing once BakeStep has
        // built the octree, so the scan, the views and the atlas work with the same box.
        GameplayBake::ChooseScanGrid(m_boundsMin, m_boundsMax, m_scanColumns, m_scanRows);
    }
    const bool baking = IsBaking() && !m_bakeStopped && GetEffect();
    // Baked nodes alone are reason enough for the job: with no bake running it still hands them
    // the light map and hides their sources.
    if (baking || !m_bakedItems.empty()) manager->AddPreRenderOperation(m_bakeJob.Get());
    if (m_visualise)
        if (RenderPass* pass = manager->GetRenderPass(1)) pass->AddPostRenderJob(m_visualiseJob.Get());
    // The progress shows while there is a bake, running or paused.
    Gameplay::GameplayRendererNode* renderer = m_sceneRoot ? Gameplay::FindGameplayRendererChild(m_sceneRoot) : nullptr;
    if (!renderer || !HasBakeScene()) return;
    const float white[4] = {1, 1, 1, 1};
    const float title[2] = {-0.9f, 0.5f}, line[2] = {-0.9f, 0.4f};
    renderer->DrawText(title, 2.0f, white, m_bakeActive ? "Baking.." : "Bake Paused");
    char text[96];
    const uint32_t total = m_scanColumns * m_scanRows;
    if (m_scanPassesDone < total)
        std::snprintf(text, sizeof(text), "Scanning visible triangles: pass %u / %u", m_scanPassesDone, total);
    else
        std::snprintf(text, sizeof(text), "Baking refinement iteration: %u", m_refinementIteration);
    renderer->DrawText(line, 1.0f, white, text);
}

// Finds by node pointer which render elements belong to the bake. An element of a baked node gets
// the light map, and one of a replaced source object is switched off, so the two do not draw on
// top of each other.
void GameplayLightingNode::ApplyToElements(RenderManager* manager)
{
    if (!manager || m_bakedItems.empty()) return;
    // GetLightmapTexture answers with the base type; a texture of another kind, or none, gives
    // null here and the baked elements are left as they are.
    auto* lightmap = dynamic_cast<D3D11::Texture*>(GetLightmapTexture());
    auto visit = [&](RenderElement* element) {
        if (!element || !element->m_node) return;
        for (const BakedObjectItem& item : m_bakedItems) {
            if (element->m_node == item.m_node.get()) {
                if (!lightmap) return;
                element->m_bakedLightingTexture = lightmap;
                element->m_bakedLightingWord = RenderElement::kBakedLogLuv;
                return;
            }
            // m_source is set by BuildBakedLevel. An item without it, such as one from a loaded
            // object, hides nothing.
            if (item.m_source && element->m_node == item.m_source) {
                element->m_drawEnabled = false;
                return;
            }
        }
    };
    for (int32_t i = 0; i < manager->GetOpaqueCount(); ++i) visit(manager->GetOpaque(i));
    for (int32_t i = 0; i < manager->GetBlendedCount(); ++i) visit(manager->GetBlended(i));
}

// Does one frame's work in the phase the flags point to. The first call builds the octree and goes
// straight on to the scan; the call that completes the scan also makes the layout, and refinement
// starts with the call after that. A failed layout sets m_bakeStopped, which ends the bake at the
// test below.
void GameplayLightingNode::BakeStep(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || m_bakeStopped || !m_bakeActive) return;
    const Core::Matrix44 saved = context->m_world;
    // The bake volume is a cube, so its x width stands for all three axes. A width of 100 gives
    // 1.2 * 50 + 5 = 65, half the width plus a fifth and a margin of 5 units.
    const float scale = 1.2f * 0.5f * (m_bakeVolumeMax[0] - m_bakeVolumeMin[0]) + 5.0f;
    // The octree is built and used under a world matrix that scales by this amount and moves to
    // the centre of the bake volume. The frame's own matrix is put back at the end, so no return
    // may be added in between without restoring it.
    context->m_world.SetRows(scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0,
                             0.5f * (m_bakeVolumeMin[0] + m_bakeVolumeMax[0]),
                             0.5f * (m_bakeVolumeMin[1] + m_bakeVolumeMax[1]),
                             0.5f * (m_bakeVolumeMin[2] + m_bakeVolumeMax[2]), 1);
    context->UpdateWorldMatrices();
    if (!m_octreeBuilt) {
        m_octree.ReleaseBuffers();
        DynamicArray<Scenegraph::BaseNode*> objects;
        for (ObjectNode* object : m_bakeObjects) objects.PushBack(object);
        m_octree.Build(context, manager, nullptr, &objects, false, true);
        // Set even when no triangle was found. It also stops QueueJobs from collecting the objects
        // again, which freezes the object list and the bounds.
        m_octreeBuilt = true;
        TESS_LOG(Core::LogLevel::Info, kBakerSource, "")
                << "Gameplay Light Baker: triangle octree of " << m_octree.GetTriangleCount() << " triangles from "
                << m_bakeObjects.size() << " objects";
    }
    if (!m_scan.IsComplete() && m_octree.GetTriangleCount() > 0) {
        // The visibility scan, four positions a frame; the frame that ends
        // it also lays the bake out.
        if (!m_scan.IsStarted())
            m_scan.Start(m_scanColumns, m_scanRows, m_boundsMin, m_boundsMax, m_lightmapWidth, m_lightmapHeight);
        m_octree.SetGridTransform(context);
        m_scan.Step(context, m_octree, effect);
        m_scanPassesDone = m_scan.GetPassesDone();
        if (m_scan.IsComplete()) LayOutAndBuild();
    } else if (!m_laidOut) {
        LayOutAndBuild();
    } else {
        m_octree.SetGridTransform(context);
        m_refiner.Refine(context, manager, m_octree, effect, FindLinkedSky(m_skybox), 1.0f, m_passCounter);
        // The counter starts at 1 and moves on by three for each refinement: 1, 4, 7 and so on.
        m_passCounter += 3;
        // Once refinement is under way, one probe is captured an iteration.
        if (const int32_t probe = m_probes.ProbeForIteration(int32_t(m_refinementIteration)); probe >= 0)
            m_probeCapture.Capture(context, manager, m_probes, probe);
        ++m_refinementIteration;
        if (IsRecordedIteration(m_refinementIteration))
            TESS_LOG(Core::LogLevel::Info, kBakerSource, "")
                    << "Gameplay Light Baker: refinement iteration " << m_refinementIteration;
    }
    // Whatever is drawn after the bake must see the world matrix it had before.
    context->m_world = saved;
    context->UpdateWorldMatrices();
}

void GameplayLightingNode::LayOutAndBuild()
{
    // On failure LayOut has already stopped the bake, so there is nothing to undo here.
    if (!LayOut()) return;
    TESS_LOG(Core::LogLevel::Info, kBakerSource, "")
            << "Gameplay Light Baker: " << m_atlas.m_layouts.size() << " bake sets laid out in a " << m_lightmapWidth
            << " x " << m_lightmapHeight << " light map after " << m_atlas.m_attempts << " packing attempts, "
            << m_refiner.GetRayCount() << " texels";
    BuildBakedLevel();
}

// Reads the octree's triangles back from the GPU, gives each its bake set and packs the sets into
// the atlas, then turns the covered texels into rays for the refiner. Two lists are filled side by
// side: world-space triangles for the packing and grid-space ones for the rays.
bool GameplayLightingNode::LayOut()
{
    D3D11::StructuredBuffer* triangles = m_octree.GetTriangleBuffer();
    const uint32_t count = m_octree.GetTriangleCount();
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // Set first so that each failing return below leaves the bake stopped; only the end of the
    // method clears it. After a failure TakeSceneRoot is what allows a new attempt.
    m_bakeStopped = true; // unless the layout is made
    TESS_GUARD_FALSE(triangles && count > 0 && gpu, Warning, kBakerSource, "triangles",
                     "Nothing to bake: the octree holds no triangles");
    constexpr uint32_t kWords = TriangleOctree::kTriangleRecordSize / 4;
    // The triangle buffer is copied to a staging buffer, because D3D11 lets the CPU read back only
    // resources created with read access.
    Core::Ref<D3D11::StructuredBuffer> readable(new D3D11::StructuredBuffer());
    if (!readable->CreateStaging(triangles->GetElementCount(), TriangleOctree::kTriangleRecordSize)) return false;
    gpu->CopyResource(readable->GetBuffer(), triangles->GetBuffer());
    const auto* words = static_cast<const uint32_t*>(readable->LockRead(true));
    TESS_GUARD_FALSE(words, Error, kBakerSource, "LockRead", "The octree's triangles could not be read back");
    GameplayBakeScan::Results scanned;
    // If the scan has no results the lists stay empty, and an empty m_active is what makes the
    // loop choose by facing.
    m_scan.ReadBack(scanned);
    const Core::Matrix44 gridToWorld = m_octree.GetGridToWorld();
    std::vector<GameplayBake::BakeTriangle> placed;
    std::vector<BakeSourceTriangle> sources;
    // The triangle count may not exceed what the copied buffer holds, or the loop would read past
    // its end.
    const uint32_t records = std::min(count, triangles->GetElementCount());
    for (uint32_t t = 0; t < records; ++t) {
        const uint32_t* record = words + size_t(t) * kWords;
        BakeSourceTriangle source;
        // A record begins with nine floats, the three corners in grid space; 36 is their size in
        // bytes.
        std::memcpy(source.m_corners, record, 36);
        const float e1[3] = {source.m_corners[1][0] - source.m_corners[0][0], source.m_corners[1][1] - source.m_corners[0][1],
                             source.m_corners[1][2] - source.m_corners[0][2]};
        const float e2[3] = {source.m_corners[2][0] - source.m_corners[0][0], source.m_corners[2][1] - source.m_corners[0][1],
                             source.m_corners[2][2] - source.m_corners[0][2]};
        float n[3];
        Cross(e1, e2, n);
        // The captured corner normals tell which side the surface faces.
        float captured[3] = {0, 0, 0};
        // Words 20 to 22 each hold one corner normal with a byte per axis: 0 stands for -1 and 255
        // for 255 * 2 / 255 - 1 = 1. The sum is not normalised, since only its side of the face is
        // asked for.
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) captured[k] += float((record[20 + c] >> (8 * k)) & 0xFF) * (2.0f / 255.0f) - 1.0f;
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Written as a negated test so that a NaN length is skipped too, along with triangles
        // without area.
        if (!(length > 0.0f)) continue;
        const float side = n[0] * captured[0] + n[1] * captured[1] + n[2] * captured[2] < 0.0f ? -1.0f : 1.0f;
        for (int k = 0; k < 3; ++k) source.m_normal[k] = n[k] * side / length;
        // The bake set the visibility scan gave; an active triangle no view
        // claimed takes the catch-all set, one never seen is not baked.
        // Without a scan the set is chosen by facing.
        source.m_bakeSet = scanned.m_active.empty() ? GameplayBake::ChooseBakeSet(source.m_normal)
                                                    : ScannedBakeSet(scanned, t);
        if (source.m_bakeSet == 0) continue;
        // Skipped triangles make the position in the list differ from the octree's own number, so
        // that number is stored.
        source.m_octreeIndex = t;
        GameplayBake::BakeTriangle world;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                world.m_corners[c][k] = source.m_corners[c][0] * gridToWorld.m[0][k] +
                                        source.m_corners[c][1] * gridToWorld.m[1][k] +
                                        source.m_corners[c][2] * gridToWorld.m[2][k] + gridToWorld.m[3][k];
        world.m_bakeSet = source.m_bakeSet;
        // Both lists grow together; entry i of one is the same triangle as entry i of the other,
        // in world space and in grid space.
        placed.push_back(world);
        sources.push_back(source);
    }
    readable->Unlock();
    std::array<Core::Matrix44, GameplayBake::kBakeSetCount> views;
    // These bounds are the ones the scan was started with, as they are no longer collected once
    // the octree is built.
    for (uint32_t i = 0; i < GameplayBake::kBakeSetCount; ++i)
        views[i] = GameplayBake::BakeSetViewProjection(i, m_boundsMin, m_boundsMax);
    m_atlas = GameplayBake::LayoutBakeSets(placed, views, m_lightmapWidth, m_lightmapHeight);
    // Kept for BuildBakedLevel, which matches the level's triangles to these by their centres to
    // give them the same bake sets.
    m_laidOutTriangles = std::move(placed);
    if (!m_atlas.m_packed) return false;
    const std::vector<BakeTexelRay> rays = RasteriseAtlas(m_atlas, sources, gridToWorld, m_lightmapWidth, m_lightmapHeight);
    if (!m_refiner.SetRays(rays, m_lightmapWidth, m_lightmapHeight)) return false;
    // Set only when both the packing and the rays succeeded, so refinement never starts on half a
    // layout.
    m_laidOut = true;
    m_bakeStopped = false;
    return true;
}

// Turns the bake objects into one new object, registers it with the loader and makes it the node's
// baked object. Each resulting node is then linked to the source node it stands in for.
void GameplayLightingNode::BuildBakedLevel()
{
    ObjectLoaderHandler* handler = ObjectLoaderHandler::Acquire();
    std::vector<GameplayBake::BakeSourceLayer> sources;
    std::vector<ObjectNode*> sourceNodes;
    for (ObjectNode* node : m_bakeObjects)
        if (const ObjectLayer* layer = node->GetCurrentLayer()) {
            // Nodes without a current layer are left out of both lists, so an index into one is
            // valid for the other.
            sources.push_back({layer, node->m_world});
            sourceNodes.push_back(node);
        }
    std::vector<uint32_t> sourceOfLayer;
    TessarineResource::Object* object = GameplayBake::BuildBakedLevel(handler, m_atlas, sources, sourceOfLayer, &m_laidOutTriangles);
    if (!object) {
        TESS_LOG(Core::LogLevel::Warning, kBakerSource, "object")
                << "Gameplay Light Baker: the bake objects hold no triangles to build the baked level from";
        handler->Release();
        return;
    }
    // The running number gives each bake its own loader name, so a second bake does not ask for
    // the name of the first.
    ObjectLoaderHandler::ObjectHandle entry =
        handler->AddObject(object, "gameplay-baked-level-" + std::to_string(++g_bakedLevels));
    // The loader entry keeps the object alive from here. SetBakedObject takes a use of its own,
    // and only after that are the entry and the handler reference given back; releasing the entry
    // earlier could free the object before it is taken over.
    object->Release();
    SetBakedObject(handler, object);
    handler->ReleaseObject(entry);
    handler->Release();
    size_t vertices = 0, triangles = 0;
    for (size_t i = 0; i < m_bakedItems.size(); ++i) {
        BakedObjectItem& item = m_bakedItems[i];
        // RebuildBakedNodes made one item per layer in layer order, so item i is looked up through
        // sourceOfLayer[i]. With sources 0, 1 and 2 where 1 kept no triangle, the list is {0, 2}
        // and item 1 replaces source 2.
        if (i < sourceOfLayer.size()) item.m_source = sourceNodes[sourceOfLayer[i]];
        // These nodes were created while the scene was already running, so they are set up here
        // and do not wait for the next Initialise.
        item.m_node->ResetInstanceCounts(this);
        item.m_node->Initialise(this);
        if (const TessarineResource::ObjectLayer* layer = item.m_node->GetCurrentLayer()) {
            vertices += layer->m_pointSkin.size();
            triangles += layer->m_polygonData ? layer->m_polygonData->m_polygons.size() : 0;
        }
    }
    TESS_LOG(Core::LogLevel::Info, kBakerSource, "")
            << "Gameplay Light Baker: baked level geometry of " << m_bakedItems.size() << " layers, " << vertices
            << " vertices, " << triangles << " triangles";
}

void GameplayLightingNode::Visualise(RenderContext* context)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context) return;
    // Comes before the light-map tests, so probes are shown even while there is no light map yet.
    DrawProbePreviews(context);
    D3D11::Texture* lightmap = m_refiner.GetLightmap();
    if (!lightmap || !effect->GetTechnique("VisualiseLightMaps")) return;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RESULTTARGET")) p->SetTexture(lightmap);
    const float position[4] = {0.665f, 1.1822222f, -0.5f, -0.5f};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("VISUALISEPOSITION")) p->SetFloat4(position);
    effect->DrawFullScreen("VisualiseLightMaps");
    // The effect must not keep pointing at the light map, which the refiner works on again or may
    // release before the next preview.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RESULTTARGET")) p->SetTexture(nullptr);
}

// Draws a unit sphere for each probe with one shared geometry. Without probes, effect, technique
// or placeholder cube nothing is drawn.
void GameplayLightingNode::DrawProbePreviews(RenderContext* context)
{
    BaseShader* effect = m_probes.m_probes.empty() ? nullptr : GameplayProbeCapture::GetProbeEffect();
    D3D11::ShaderTechnique* technique = effect ? effect->GetTechnique("RenderProbePreview") : nullptr;
    if (!technique) return;
    // Made on the first preview and kept for the later ones.
    if (!m_probeSphere) m_probeSphere.Reset(CreateSphereGeometry(16, 16, 1.0f));
    D3D11::TextureArray* placeholder = m_refiner.GetPlaceholderCube();
    if (!m_probeSphere || !placeholder) return;
    D3D11::ShaderParam* position = effect->GetVariableBySemantic("PROBEPOSITION");
    D3D11::ShaderParam* cube = effect->GetVariableBySemantic("PROBECUBEMAP");
    D3D11::ShaderParam* diffuse = effect->GetVariableBySemantic("DIFFUSEPROBECUBEMAP");
    D3D11::ShaderParam* coefficients = effect->GetVariableBySemantic("SPHERICALHARMONICCOEFFS");
    // The sphere is drawn with an identity world matrix for the length of this scope, as each
    // probe's place reaches the shader through PROBEPOSITION.
    RenderContextWorldScope world(context, Core::Matrix44());
    for (size_t i = 0; i < m_probes.m_probes.size(); ++i) {
        const GameplayLightProbe& probe = m_probes.m_probes[i];
        // The captured probe shows its pre-integrated cube, the others
        // their coefficients.
        const bool captured = int32_t(i) == m_probeCapture.GetCapturedProbe();
        D3D11::TextureArray* preIntegrated = captured ? m_probeCapture.GetPreIntegratedCube() : nullptr;
        if (position) position->SetFloat3(probe.m_position);
        if (cube) cube->SetTextureArray(captured ? m_probeCapture.GetCube() : nullptr);
        if (diffuse) diffuse->SetTextureArray(preIntegrated ? preIntegrated : placeholder);
        // Nine coefficients of four floats each, passed from the first one on, so they must lie
        // one after the other in memory.
        if (coefficients) coefficients->SetFloat4Array(&probe.m_coefficients[0][0], 9);
        effect->SetTechnique(technique);
        m_probeSphere->Render(context, effect);
    }
    // Unbinds the probe cubes so that the effect holds none of them when the next capture draws or
    // the cubes are released.
    if (cube) cube->SetTextureArray(nullptr);
    if (diffuse) diffuse->SetTextureArray(nullptr);
}

int32_t GameplayLightingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_skybox);
    // The 1 counts the skybox input pushed above and has to follow the number of inputs this class
    // adds itself.
    return 1 + BaseNode::GetNodeInputs(out);
}

void GameplayLightingNode::Initialise(Scenegraph::BaseNode* parent)
{
    BaseNode::Initialise(parent);
    // The parent is the scene root the bake draws from; what was loaded
    // stays until a bake replaces it.
    if (parent && parent != m_sceneRoot) TakeSceneRoot(parent);
    TessarineResource::Object* object = GetBakedObject();
    // The nodes are made again when they no longer match the object: items without an object, or a
    // layer count that differs from the item count.
    if ((!object && !m_bakedItems.empty()) || (object && object->m_layers.size() != m_bakedItems.size()))
        RebuildBakedNodes();
    // The baked nodes end the child list, in item order, and play when the
    // baker does.
    for (BakedObjectItem& item : m_bakedItems) {
        item.m_node->SetStartTime(m_startTime);
        item.m_node->SetEndTime(m_endTime);
        // Removing and adding again moves the node to the end of the child list. The parent link
        // is tested separately so that repeated calls do not enter it twice.
        RemoveChild(item.m_node.get());
        AddChild(item.m_node.get());
        if (!item.m_node->HasParent(this)) item.m_node->m_parents.PushBack(this);
    }
}

// Queues the bake work, then renders the children with the light map as the subtree texture. The
// old texture is put back afterwards so that siblings of this node do not inherit the light map.
void GameplayLightingNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                          Scenegraph::BaseRenderManager* manager)
{
    QueueJobs(manager);
    void* const saved = context->m_subtreeTexture;
    // Without a light map the texture from further up stays in force for the children.
    if (Core::BaseTexture* lightmap = GetLightmapTexture()) context->m_subtreeTexture = lightmap;
    BaseNode::RenderChildren(parent, context, manager);
    context->m_subtreeTexture = saved;
}

// Begins a new bake from nothing: unlike TakeSceneRoot alone, it also discards the probes and the
// baked object, whether loaded or baked.
void GameplayLightingNode::Prepare(Scenegraph::BaseNode* root)
{
    m_probes.m_probes.clear();
    DestroyBakedNodes();
    SetBakedObject(nullptr, nullptr);
    TakeSceneRoot(root);
}

// Throws away the work of each bake phase and returns the flags and counters to their start for
// the given root. The buffers have to go together with the flags, because BakeStep trusts the
// flags to tell what exists.
void GameplayLightingNode::TakeSceneRoot(Scenegraph::BaseNode* root)
{
    m_refiner.Release();
    m_scan.Release();
    m_probeCapture.Release();
    m_octree.ReleaseBuffers();
    m_octreeBuilt = m_laidOut = m_bakeStopped = false;
    m_sceneRoot = root;
    CollectBakeObjects(root);
    m_refinementIteration = 0;
    m_passCounter = 1;
    m_scanPassesDone = 0;
    m_prepared = true;
    GameplayBake::ChooseScanGrid(m_boundsMin, m_boundsMax, m_scanColumns, m_scanRows);
}

// Refills the object list and computes the world bounds and the cubic bake volume around them. The
// root itself is not collected, only what lies below it.
void GameplayLightingNode::CollectBakeObjects(Scenegraph::BaseNode* root)
{
    m_bakeObjects.clear();
    for (int k = 0; k < 3; ++k) m_boundsMin[k] = kNoBounds, m_boundsMax[k] = -kNoBounds;
    if (!root) return;
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i) CollectBelow(root->GetChild(i));
    for (ObjectNode* object : m_bakeObjects) {
        const ObjectLayer* layer = object->GetCurrentLayer();
        // An object without a current layer stays in the list but adds nothing to the bounds.
        if (!layer) continue;
        const Core::BoundingBox local(Core::Vector3(layer->m_boundsMin[0], layer->m_boundsMin[1], layer->m_boundsMin[2]),
                                      Core::Vector3(layer->m_boundsMax[0], layer->m_boundsMax[1], layer->m_boundsMax[2]));
        Core::BoundingBox world;
        Core::BoundingBox::Transformed(world, local, object->m_world);
        const float lo[3] = {world.min.x, world.min.y, world.min.z}, hi[3] = {world.max.x, world.max.y, world.max.z};
        for (int k = 0; k < 3; ++k) {
            m_boundsMin[k] = std::min(m_boundsMin[k], lo[k]);
            m_boundsMax[k] = std::max(m_boundsMax[k], hi[k]);
        }
    }
    // No layer was found, so the box is still inside out; the bake volume is left unchanged rather
    // than computed from it.
    if (m_boundsMax[0] < m_boundsMin[0]) return;
    float half = 0.0f;
    // The longest axis sets the size for all three. A level of 100 x 20 x 60 gives a half size of
    // 50, and with the margin the volume reaches 50.2 to each side of the centre.
    for (int k = 0; k < 3; ++k) half = std::max(half, 0.5f * (m_boundsMax[k] - m_boundsMin[k]));
    for (int k = 0; k < 3; ++k) {
        const float centre = 0.5f * (m_boundsMin[k] + m_boundsMax[k]);
        m_bakeVolumeMin[k] = centre - half - 0.2f;
        m_bakeVolumeMax[k] = centre + half + 0.2f;
    }
}

void GameplayLightingNode::CollectBelow(Scenegraph::BaseNode* node)
{
    if (!node) return;
    // The baked nodes are children of this baker and so can lie below the root as well. They and
    // what is below them are skipped, or the bake would take its own result as a source.
    for (const BakedObjectItem& item : m_bakedItems)
        if (item.m_node.get() == node) return;
    if (node->IsKindOf(ObjectNode::kTypeId)) {
        auto* object = static_cast<ObjectNode*>(node);
        // A disabled or invisible object is left out, but its children are still visited and
        // judged by their own state.
        if (object->m_enabled && object->m_visible.GetValue() > 0.001f) m_bakeObjects.push_back(object);
    }
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) CollectBelow(node->GetChild(i));
}

bool GameplayLightingNode::HasBakeScene() const
{
    // The bounds test fails for the inside-out box left when no object has a layer.
    return m_prepared && !m_bakeObjects.empty() && m_boundsMax[0] > m_boundsMin[0];
}

// Does not look at m_bakeStopped; QueueJobs, Execute and BakeStep test that flag themselves.
bool GameplayLightingNode::IsBaking() const
{
    return HasBakeScene() && m_bakeActive;
}

// The refiner's light map comes first as soon as there is one. While baking without one yet, the
// answer is null and not the loaded light map, which belongs to an earlier result.
Core::BaseTexture* GameplayLightingNode::GetLightmapTexture() const
{
    if (D3D11::Texture* baked = m_refiner.GetLightmap()) return baked;
    return IsBaking() ? nullptr : m_loadedLightmap;
}

TessarineResource::Object* GameplayLightingNode::GetBakedObject() const
{
    return m_bakedObject ? *m_bakedObject : nullptr;
}

// Swaps the held object and rebuilds the nodes from it; a null handler or object just clears. The
// caller keeps its own use and reference, since this method takes separate ones.
void GameplayLightingNode::SetBakedObject(ObjectLoaderHandler* handler, TessarineResource::Object* object)
{
    if (m_bakedHandler) {
        if (m_bakedObject) m_bakedHandler->ReleaseObject(m_bakedObject);
        m_bakedHandler->Release();
    }
    m_bakedObject = handler && object ? handler->AcquireObject(object) : nullptr;
    // The handler is kept only if the object could be acquired, so the two members are either both
    // set or both null.
    m_bakedHandler = m_bakedObject ? handler : nullptr;
    if (m_bakedHandler) m_bakedHandler->AddRef();
    RebuildBakedNodes();
}

// The child list and the nodes' parent lists hold plain pointers, so both links are undone before
// clearing the items destroys the nodes.
void GameplayLightingNode::DestroyBakedNodes()
{
    for (BakedObjectItem& item : m_bakedItems) {
        RemoveChild(item.m_node.get());
        item.m_node->RemoveParent(this);
    }
    m_bakedItems.clear();
}

// Makes one child node per layer of the baked object, in layer order; BuildBakedLevel relies on
// that order to find each node's source. Answers false when there is no object or no node could be
// made.
bool GameplayLightingNode::RebuildBakedNodes()
{
    DestroyBakedNodes();
    TessarineResource::Object* object = GetBakedObject();
    if (!object) return false;
    for (size_t i = 0; i < object->m_layers.size(); ++i) {
        // Each node is given its own use of the object, apart from the one held in m_bakedObject.
        ObjectLoaderHandler::ObjectHandle use = m_bakedHandler->AcquireObject(object);
        // Stopping early leaves fewer items than layers, which Initialise notices by the counts
        // and answers with another rebuild.
        if (!use) break;
        BakedObjectItem item;
        item.m_node = std::make_unique<ObjectNode>();
        item.m_node->SetObject(m_bakedHandler, use);
        item.m_node->SetLayerNumber(uint32_t(i));
        item.m_node->m_layerIndex.SetValue(float(i));
        item.m_node->SetStartTime(m_startTime);
        item.m_node->SetEndTime(m_endTime);
        AddChild(item.m_node.get());
        if (!item.m_node->HasParent(this)) item.m_node->m_parents.PushBack(this);
        m_bakedItems.push_back(std::move(item));
    }
    return !m_bakedItems.empty();
}

void GameplayLightingNode::RestartBake()
{
    // Without a scene root there has been no bake to start over.
    if (!m_sceneRoot) return;
    // The scan, the layout and the baked level stay: only the light starts
    // over.
    m_refiner.Restart(m_lightmapWidth, m_lightmapHeight);
    m_probeCapture.Release();
    // The same starting values as in TakeSceneRoot, so the probe order and the recorded iterations
    // run again from the beginning.
    m_refinementIteration = 0;
    m_passCounter = 1;
    m_probes.ClearCoefficients();
}

} // namespace Tessarine::Fwd
