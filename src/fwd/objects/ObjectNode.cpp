/*
 * Draws one node that shows a layer of a shared, loaded object, moving the layer's points on the
 * GPU before its surfaces and lines are queued. Render and RenderInstancePass both go through
 * PrepareDraw, which copies the node's settings into the context, readies the skeleton and calls
 * DeformObject. The result travels as buffer pointers in the context's m_objectDeformContext.
 * Deform stages write to borrowed buffers; HandOver passes these to a cleanup job that gives them
 * back after the frame, so the pointers hold only until then. Nodes with an identical plain skin
 * share one result through the layer, tied to the job's give-back serial.
 */
#include "fwd/objects/ObjectNode.h"

#include "core/math/Colour.h"
#include "core/renderer/BaseTexture.h"
#include "core/system/Digest.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/objects/MDDFile.h"
#include "fwd/objects/MDDNode.h"
#include "fwd/deformers/MorphNode.h"
#include "fwd/objectbase/ObjectAnimationBuffers.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNodeMaterials.h"
#include "fwd/rigs/ParentToVertexNode.h"
#include "fwd/objects/PointLevelAnimation.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/render/Shader.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/SubMaterial.h"
#include "scenegraph/editor/EditorObjectRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kObjectNodeSource = "ObjectNode.cpp";
namespace OC = ObjectCompute;

// A cache's positions replace the points in full: no weight falloff, no
// change of space, nothing of the earlier stages kept.
void BindWholeCache(BaseShader* effect)
{
    // The zero matrix takes every point to the same place, so a point's position cannot change its
    // weight. The three values are shader state shared with the cache-node and point-animation
    // stages, so they are set again before each whole-cache pass rather than once.
    Core::Matrix44 zero, identity;
    for (auto& row : zero.m)
        for (float& v : row) v = 0.0f;
    identity.SetIdentity();
    effect->GetVariableBySemantic("MDDWEIGHTTRANSFORM")->SetMatrix(zero);
    effect->GetVariableBySemantic("MDDSPACETRANSFORM")->SetMatrix(identity);
    OC::BindFloat(effect, "MDDBLENDDESTCOEFF", 0.0f);
}

// The point-cache nodes below the object that play now: enabled, inside
// their time range (or everything is drawn), holding a loaded cache or a
// loaded chunk animation.
std::vector<MDDNode*> PlayingCacheNodes(const Scenegraph::BaseNode& object, const RenderContext& context,
                                        const RenderManager* manager)
{
    // The nodes come back in child order, and MoveDeformedPoints applies them in that order: a
    // later node works on what an earlier one left. The pointers are borrowed from the scene graph
    // and serve for the current draw only.
    std::vector<MDDNode*> nodes;
    const bool forced = manager && manager->m_renderOutOfRange;
    for (uint32_t i = 0; i < object.GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = object.GetChild(i);
        // IsKindOf on the type id is what makes the static_cast two lines below valid, so the test
        // has to stay ahead of it.
        if (!child || !child->m_active || !child->IsKindOf(MDDNode::kTypeId)) continue;
        if (!forced && !child->IsInRangeAt(context.m_absoluteTime)) continue;
        auto* node = static_cast<MDDNode*>(child);
        // The node hands out its cache as the resource library's base type. The cast finds the
        // renderer's class, the one with a GPU buffer; a null result counts as no cache.
        const auto* cache = dynamic_cast<const MDDFile*>(node->GetMDDFile());
        const auto* chunks = dynamic_cast<const MDDChunkAnimation*>(node->GetChunkAnimation());
        if ((cache && cache->GetPositionBuffer()) || (chunks && chunks->GetChunkMatrixBuffer())) nodes.push_back(node);
    }
    return nodes;
}

// Binds a chunk animation played by a point-cache node (its chunk
// transforms brought to the node's frames first) as the node's cache would
// be bound; false when the counts differ from the layer's or nothing plays.
bool ApplyChunkNode(BaseShader* effect, const RenderContext& context, MDDNode& node, MDDChunkAnimation& chunks,
                    uint32_t n)
{
    MDDNode::FrameBlend blend;
    // The shader runs once per layer point and reads the chunk animation's per-point buffers by
    // the same index, so a differing count is refused before anything is bound. The caller then
    // skips the dispatch and the points stay as the earlier stages left them.
    if (uint32_t(chunks.m_numPoints) != n) {
        TESS_LOG(1, kObjectNodeSource, "") << "Mismatched vertex count between MDD file and object layer.";
        return false;
    }
    // The chunk path reads the playback time last evaluated: bring it to the
    // draw's time, as the cache path does for itself.
    node.m_playbackTime.Evaluate(context.m_time);
    // GetFrameBlend fills blend and is asked last, after the buffers are known to exist. When it
    // answers false, blend must not be used.
    if (!chunks.GetRestPositionBuffer() || !chunks.GetPointChunkBuffer() || !node.GetFrameBlend(context.m_time, blend))
        return false;
    // The matrices are rebuilt for this node's two frames right before they are bound. The chunk
    // animation is a shared entry, so another node playing it at another time may have left
    // different matrices in the same buffer.
    chunks.UpdateChunkMatrices(blend.m_fraction, uint32_t(blend.m_frameA), uint32_t(blend.m_frameB));
    Core::Matrix44 identity;
    effect->GetVariableBySemantic("MDDWEIGHTTRANSFORM")->SetMatrix(context.m_world * node.GetFalloffMatrix());
    effect->GetVariableBySemantic("MDDSPACETRANSFORM")->SetMatrix(identity);
    // Falloff mode 2 keeps what is already in the output (coefficient 1) and adds to it; the other
    // modes pass 0.
    OC::BindFloat(effect, "MDDBLENDDESTCOEFF", node.m_falloffMode == 2 ? 1.0f : 0.0f);
    OC::BindUInt(effect, "FRAMECOUNT", uint32_t(chunks.m_numFrames));
    OC::Bind(effect, "BINDPOSEBUFFER", chunks.GetRestPositionBuffer());
    OC::Bind(effect, "CHUNKINDEXBUFFER", chunks.GetPointChunkBuffer());
    OC::Bind(effect, "CHUNKTRANSFORMBUFFER", chunks.GetChunkMatrixBuffer());
    return true;
}

// The morph controllers below the object that blend now: enabled, inside
// their time range (or everything is drawn), with a weight that counts.
std::vector<MorphNode*> ActiveMorphNodes(const Scenegraph::BaseNode& object, const RenderContext& context,
                                         const RenderManager* manager)
{
    std::vector<MorphNode*> nodes;
    const bool forced = manager && manager->m_renderOutOfRange;
    for (uint32_t i = 0; i < object.GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = object.GetChild(i);
        if (!child || !child->m_active || !child->IsKindOf(MorphNode::kTypeId)) continue;
        if (!forced && !child->IsInRangeAt(context.m_absoluteTime)) continue;
        auto* node = dynamic_cast<MorphNode*>(child);
        // Here the cast is checked as well as the type id, and IsMorphActive drops controllers
        // without effect. DeformObject counts a non-empty list as a deformation, so an idle
        // controller in it would cost a working copy of the points and new normals.
        if (node && node->IsMorphActive()) nodes.push_back(node);
    }
    return nodes;
}

} // namespace

// ---- cleanup job

D3D11::StructuredBuffer* ObjectDeformerCleanupJob::AddBuffer(D3D11::StructuredBuffer* buffer)
{
    // Takes over the borrowed buffer until Execute gives it back. A buffer must be added once
    // only, since Execute gives back each item of the list. Null is ignored and returned, so a
    // call can wrap a Borrow that may fail.
    if (buffer) m_buffers.push_back(buffer);
    return buffer;
}

// Keeps the buffer as the new content of *field instead of returning it to the pool. The swap
// waits for Execute because the current frame still reads the old content. The field's address is
// stored, so its owner must outlive the pending entry; ~ObjectNode runs the job for that reason.
void ObjectDeformerCleanupJob::AddPrevious(D3D11::StructuredBuffer** field, D3D11::StructuredBuffer* buffer)
{
    if (field && buffer) m_previous.emplace_back(field, buffer);
}

namespace {
// Counts, for all jobs together, the times borrowed buffers went back. ObjectLayer::SharedSkin
// stores the value it was made at: a skin stored at 7 stops matching once any job has raised the
// count to 8, because its buffers may by then belong to someone else.
uint64_t g_deformGiveBackSerial = 0;
}

uint64_t ObjectDeformerCleanupJob::GetGiveBackSerial() { return g_deformGiveBackSerial; }

void ObjectDeformerCleanupJob::Execute(RenderContext*, RenderManager*)
{
    // The serial moves only when something is given back or swapped; an empty job leaves shared
    // skins valid.
    if (!m_buffers.empty() || !m_previous.empty()) ++g_deformGiveBackSerial;
    // The buffer held so far goes back to the pool and the field takes over the new one. With two
    // entries for the same field, the second gives back what the first installed, so the last one
    // added stays.
    for (auto& [field, buffer] : m_previous) {
        if (*field) OC::GiveBack(*field);
        *field = buffer;
    }
    m_previous.clear();
    for (D3D11::StructuredBuffer* buffer : m_buffers) OC::GiveBack(buffer);
    // Clearing both lists makes a second Execute harmless: the destructor may run the job while a
    // render manager still has it queued.
    m_buffers.clear();
}

// ---- node

ObjectNode::ObjectNode()
{
    m_savedGeometryState.Reset();
    m_world.SetIdentity();
    m_previousWorld.SetIdentity();
    // Evaluating at time 0 gives GetValue a defined result before the first Update, for example
    // for a node that is drawn or picked right after it was made.
    for (Scenegraph::Envelope* e : OwnEnvelopes()) e->Evaluate(0.0f); // every value starts at its default
}

// The order matters. GetEnvelopes publishes the values in it, copying pairs the lists of two nodes
// by position, and CreateClone takes index 11 (m_maxTessellationFactor) as the start of the values
// that begin afresh. A new value that clones should follow belongs before that index, and the
// array size and kFreshFrom must change with it.
std::array<Scenegraph::Envelope*, 19> ObjectNode::OwnEnvelopes()
{
    // The node's own deformation and UV-output values come last (CreateClone).
    return {&m_layerIndex, &m_objectDissolve, &m_fertilizerTime, &m_fertilizerBackTime, &m_subdivisionNearDistance,
            &m_subdivisionDistance, &m_motionBlurVelocityScale, &m_visible, &m_plaSpeed, &m_plaOffset, &m_plaBlend, &m_maxTessellationFactor, &m_smoothingIterations, &m_temporalSmoothing,
            &m_normalSmoothingAngle, &m_uvOutputScaleX, &m_uvOutputScaleY, &m_uvOutputOffsetX, &m_uvOutputOffsetY};
}

Scenegraph::BaseNode* ObjectNode::CreateClone()
{
    auto* clone = new ObjectNode();
    // The node's own deformation and UV-output values (the last eight of its
    // list) start afresh; everything else follows this node's tracks.
    constexpr size_t kFreshFrom = 11;
    // The defaults are read from the new node before CopyTo, which gives the clone's envelopes
    // this node's tracks. With 19 envelopes and a start at 11, the array holds 8 values.
    const auto envelopes = clone->OwnEnvelopes();
    std::array<float, envelopes.size() - kFreshFrom> defaults{};
    for (size_t i = 0; i < defaults.size(); ++i) defaults[i] = envelopes[kFreshFrom + i]->GetDefaultValue();
    // The clone shares the overlays (below), so their envelopes are left out
    // of the copy: the two envelope lists then pair up.
    MaterialOverlayBuffer* const overlays = m_overlayBuffer;
    // The pointer is only set aside, with no change to its reference count, and put back right
    // after the copy. Between the two lines this node reports no overlays, so nothing that needs
    // them may be added there.
    m_overlayBuffer = nullptr;
    Node::CopyTo(clone);
    m_overlayBuffer = overlays;
    for (size_t i = 0; i < defaults.size(); ++i) {
        // Cuts the envelope off from the track that CopyTo gave it and restores the default as its
        // constant value. Evaluate then brings the current value in line, since GetValue would
        // otherwise still show the copied one.
        envelopes[kFreshFrom + i]->SetTrackRef(nullptr, defaults[i], 0, 1.0f, 0.0f);
        envelopes[kFreshFrom + i]->Evaluate(0.0f);
    }
    clone->m_useStoredBindMatrices = m_useStoredBindMatrices;
    // AcquireObject adds one use of the shared entry, and SetObject takes that use over; the
    // clone's destructor gives it back. A null handle leaves the clone without an object.
    if (m_handler && m_object) clone->SetObject(m_handler, m_handler->AcquireObject(*m_object));
    clone->m_layerNumber = m_layerNumber;
    clone->SetShader(m_uberShader.Get());
    // The clone draws with this node's overlays (and their links).
    if (m_overlayBuffer) {
        // SetObject above has rebuilt the clone's bindings and overlays for its object. Any
        // overlay buffer made there is released before the shared one takes its place, so this
        // step must come after SetObject.
        if (clone->m_overlayBuffer) clone->m_overlayBuffer->Release();
        clone->m_overlayBuffer = m_overlayBuffer;
        m_overlayBuffer->AddRef();
    }
    return clone;
}

void ObjectNode::UpdateCPU(Scenegraph::RenderContext* context)
{
    // Without a layer there are no bounds to show. The drawer is made on first use, so nodes whose
    // box is not drawn carry no drawing resources for it.
    if (!context || !GetCurrentLayer()) return;
    if (!m_boundsDrawer) m_boundsDrawer = std::make_unique<BoundingBoxDrawer>();
    m_boundsDrawer->Draw(static_cast<RenderContext*>(context), m_boundsDrawer->m_boxLines, GetBoundsMatrix(),
                         Core::Colour(1.0f, 1.0f, 1.0f, 0.8f));
}

void ObjectNode::SetShader(Shader* shader)
{
    m_uberShader = Core::Ref<Shader>::Share(shader);
}

ObjectNode::~ObjectNode()
{
    // Each effect was acquired by DeformObject on first use, and a non-null pointer stands for one
    // acquisition to be released here.
    if (m_deformEffect) ReleaseObjectEffect(ObjectEffect::kDeform);
    if (m_subdivisionEffect) ReleaseObjectEffect(ObjectEffect::kSubdivision);
    if (m_cleanupJob) {
        // Buffers still pending go back now: the job may never run again.
        m_cleanupJob->Execute(nullptr, nullptr);
        m_cleanupJob->Release();
    }
    if (m_previousFrame) OC::GiveBack(m_previousFrame);
    if (m_skinJointBuffer) m_skinJointBuffer->Release();
    if (m_jointInfoBuffer) m_jointInfoBuffer->Release();
    if (m_falloffBoneBuffer) m_falloffBoneBuffer->Release();
    // The overlays go first: clones sharing them keep theirs.
    if (m_overlayBuffer) m_overlayBuffer->Release();
    m_overlayBuffer = nullptr;
    // Releases the object's use and the handler. The overlay pointer was cleared first because
    // SetObject goes on to RebuildMaterialOverlays, which must not meet the buffer released above.
    SetObject(nullptr, nullptr);
}

int32_t ObjectNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    // The order is base, own, line and overlay envelopes, and the return value is the number
    // appended by all four. Node copying depends on two nodes listing theirs alike, which is why
    // CreateClone hides the overlays while it copies.
    const int32_t base = Node::GetEnvelopes(out);
    const auto own = OwnEnvelopes();
    for (Scenegraph::Envelope* e : own) out.PushBack(e);
    // The line values are evaluated with the node's own, so keyframes on
    // them reach the lines.
    const int32_t lines = m_lineMaterial.GetEnvelopes(out);
    int32_t materials = 0;
    for (int32_t i = 0; i < GetMaterialOverlayCount(); ++i)
        if (MaterialOverlay* overlay = GetMaterialOverlay(i); overlay->m_subMaterial)
            materials += overlay->m_parameters.GetEnvelopes(out);
    return base + int32_t(own.size()) + lines + materials;
}

int32_t ObjectNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    int32_t count = 0;
    // The overlays' own inputs come first, one for each overlay even when it has no sub-material;
    // the parameter inputs follow in a second pass. An overlay's position in the list therefore
    // equals its index, whatever parameters the others have.
    for (int32_t i = 0; i < GetMaterialOverlayCount(); ++i, ++count) out.PushBack(&GetMaterialOverlay(i)->m_input);
    for (int32_t i = 0; i < GetMaterialOverlayCount(); ++i)
        if (MaterialOverlay* overlay = GetMaterialOverlay(i); overlay->m_subMaterial)
            count += overlay->m_parameters.GetNodeInputs(out);
    return count + Node::GetNodeInputs(out);
}

void ObjectNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    // The saved state points at buffers that go back to the pool after the frame they were made
    // in. After this reset FillObjectInstance falls back to the layer's own buffers until the next
    // PrepareDraw saves fresh ones.
    m_savedGeometryState.Reset();
}

void ObjectNode::SetObject(ObjectLoaderHandler* handler, ObjectLoaderHandler::ObjectHandle handle)
{
    // The node takes over the caller's use of the entry: no further use is acquired here, and this
    // line gives back the one held before. The object goes first because releasing it needs the
    // handler. A null handle also drops the handler, so both fields are set or both are null.
    if (m_handler && m_object) m_handler->ReleaseObject(m_object);
    if (m_handler) m_handler->Release();
    m_handler = handle ? handler : nullptr;
    m_object = m_handler ? handle : nullptr;
    if (m_handler) m_handler->AddRef();
    // Bone bindings and overlays belong to the object just replaced, so they are rebuilt for the
    // new one, also when that is null.
    RebuildBoneBindings();
    RebuildMaterialOverlays();
}

TessarineResource::ObjectLayer* ObjectNode::GetCurrentObjectLayer() const { return GetCurrentLayer(); }

ObjectLayer* ObjectNode::GetCurrentLayer() const
{
    TessarineResource::Object* object = GetObject();
    if (!object || object->m_layers.empty()) return nullptr;
    // With a single layer m_layerNumber decides and the envelope is ignored; with several, the
    // animated m_layerIndex is rounded to the nearest whole number. A value of 1.5 gives
    // floor(2.0) = 2, and -0.7 gives floor(-0.2) = -1, which becomes 0. An index past the end
    // gives null, and the callers then draw nothing.
    uint32_t index = m_layerNumber;
    if (object->m_layers.size() > 1) {
        const float rounded = std::floor(m_layerIndex.GetValue() + 0.5f);
        index = rounded > 0.0f ? uint32_t(rounded) : 0u;
    }
    if (index >= object->m_layers.size()) return nullptr;
    return dynamic_cast<ObjectLayer*>(object->m_layers[index].get());
}

uint32_t ObjectNode::LimitSubdivisionLevels(uint32_t polygons, uint32_t requested)
{
    // A level turns each polygon into four. The test looks at the count before a level is added,
    // so the last level may end above the limit, by less than a factor of four. From 1000 polygons
    // two levels lead to 4000 and then 16000, provided the limit lies above 4000. With 0 polygons
    // the count stays 0 and the requested number comes back.
    uint64_t p = polygons;
    uint32_t levels = 0;
    while (levels < requested && p < ObjectLayer::kMaxLevelPolygons) {
        ++levels;
        p *= 4;
    }
    return levels;
}

void ObjectNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    m_lastRenderTime = m_timeOwner ? context->m_ownerTime : context->m_time;
    const bool forced = manager && manager->m_renderOutOfRange;
    // A node dissolved to 0.99 or more is skipped before it takes an object index or runs any GPU
    // pass. Out-of-range rendering draws it all the same.
    if (m_objectDissolve.GetValue() >= 0.99f && !forced) return;
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer) return;
    ObjectGeometryState& state = context->m_objectDeformContext;
    if (state.m_objectPositionBuffer)
        TESS_LOG(2, kObjectNodeSource, "pContext->m_objectDeformContext.m_objectPositionBuffer == 0") << "";
    // The traversal leaves the context's world as it was: the node draws at
    // its own world matrix.
    m_previousWorld = m_hasDrawn ? m_world : m_worldMatrix;
    m_world = m_worldMatrix;
    m_hasDrawn = true;
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    // Instance passes draw under this same index later, so it is remembered here, before the
    // context's counter moves on at the end of the draw.
    m_drawIndex = context->m_objectIndex;
    // The context serves the whole traversal. What PrepareDraw and the lines below change is saved
    // here and put back at the end, so that the next node does not inherit this node's settings.
    const float savedTime = context->m_time, savedPrevious = context->m_previousTime;
    const int32_t savedDrawEnabled = context->m_drawEnabled;

    const float savedVelocityScale = context->m_motionBlurVelocityScale;
    // The node's draw settings hold for its own surfaces only.
    const Scenegraph::ObjectDrawSettings savedSettings = context->m_drawSettings;

    PrepareDraw(context, manager, true);
    if (m_drawOptions[kOptionRenderZOnly] && !m_drawOptions[kOptionShadowsOnly]) RequestDepthPrePass(manager);
    // An invisible node is still deformed: its followers need the moved points and its lines can
    // still show. Only the drawing of the surfaces is switched off, and DrawLines switches it on
    // again for itself.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    // The followers read the positions made by PrepareDraw, so this has to stay between that call
    // and the state's reset at the end.
    UpdateParentToVertexChildren(context);
    // Culled by its own place, also where it draws the skin another node
    // made at that node's (DeformObject).
    layer->Render(context, m_world, manager, m_uberShader.Get(), true, &m_worldMatrix);
    if (m_lineMaterial.m_visible.GetValue() > 0.001f) DrawLines(context, layer);

    context->m_objectIndex += 1;
    context->m_time = savedTime;
    context->m_previousTime = savedPrevious;
    context->m_drawEnabled = savedDrawEnabled;
    context->m_motionBlurVelocityScale = savedVelocityScale;
    context->m_drawSettings = savedSettings;
    // Drops the pointers without giving the buffers back; those are already with the cleanup job.
    // A state left filled would reach the next node and trigger the message logged at the top of
    // this method.
    state.Reset();
}

void ObjectNode::DrawLines(RenderContext* context, ObjectLayer* layer)
{
    if (!layer->CreateGPUResources()) return;
    const TessarineResource::LineMaterial& lines = m_lineMaterial;
    // The lines show even where the surfaces are hidden.
    context->m_drawEnabled = 1;
    MaterialShadingState& material = context->m_materialState;
    // The shading state is copied and restored because the line material overwrites it for this
    // one call. The line settings put into the geometry state are not undone here; Render resets
    // that state right after.
    const MaterialShadingState savedMaterial = material;
    material.SetLineMaterial(lines);
    ObjectGeometryState& state = context->m_objectDeformContext;
    state.SetLineMaterial(lines);
    // A null element means that the layer queued no lines, and there is nothing to adjust.
    if (EffectRenderElement* element = layer->DrawLines(context, m_world, m_uberShader.Get(), lines.m_expanded != 0)) {
        // Blended lines draw over the finished surfaces (after deferred
        // lighting too); solid ones with the opaque surfaces.
        element->m_blended = lines.m_blendMode != 0;
        element->m_oit = false;
        element->m_lit = false;
        element->m_frustumCull = false;
    }
    material = savedMaterial;
}

void ObjectNode::RequestDepthPrePass(RenderManager* manager)
{
    if (!manager) return;
    if (RenderPass* gbuffer = manager->GetRenderPass(-5)) {
        // Deferred frames: the G-buffer pass then keeps the pre-pass depth.
        if (manager->GetRenderPass(-19)) return;
        if (RenderPass* pass = manager->GetOrCreateRenderPass(-19)) {
            pass->m_clearFlags = 6;
            pass->m_allLayers = 1;
            gbuffer->m_clearFlags = 1;
        }
    } else if (manager->GetRenderPass(0) && !manager->GetRenderPass(-18)) {
        if (RenderPass* pass = manager->GetOrCreateRenderPass(-18)) {
            pass->m_clearFlags = 0;
            pass->m_allLayers = 1;
        }
    }
}

void ObjectNode::RenderInstance(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    RenderInstancePass(static_cast<RenderContext*>(context), 0);
}

void ObjectNode::RenderInstancePass(RenderContext* context, int32_t passType)
{
    if (!m_enabled || !context) return;
    auto* manager = static_cast<RenderManager*>(context->m_renderManager);
    const bool forced = manager && manager->m_renderOutOfRange;
    if (m_objectDissolve.GetValue() >= 0.99f && !forced) return;
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer) return;
    context->m_pointCache = nullptr;
    // The instance's place comes from the context, unlike in Render, which uses the node's own
    // matrix. From here m_world and m_worldMatrix can differ, and DeformObject compares the two
    // before it adopts another node's skin.
    m_world = context->m_world;
    context->m_objectIndex = m_drawIndex;
    const float savedTime = context->m_time, savedPrevious = context->m_previousTime;
    const int32_t savedDrawEnabled = context->m_drawEnabled;
    const float savedVelocityScale = context->m_motionBlurVelocityScale;
    const Scenegraph::ObjectDrawSettings savedSettings = context->m_drawSettings;
    // Without the full flag DeformObject runs no subdivision and does not keep its points as the
    // previous frame, so an instance does not disturb the temporal smoothing of the node's own
    // draw.
    PrepareDraw(context, manager, false);
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    layer->RenderPass(context, m_world, passType);
    context->m_time = savedTime;
    context->m_previousTime = savedPrevious;
    context->m_drawEnabled = savedDrawEnabled;
    context->m_motionBlurVelocityScale = savedVelocityScale;
    context->m_drawSettings = savedSettings;
    context->m_pointCache = nullptr;
    // Each instance pass leaves an empty state behind, as Render does. The object index is not
    // advanced, because the instance used the one of the node's draw.
    context->m_objectDeformContext.Reset();
}

void ObjectNode::PrepareDraw(RenderContext* context, RenderManager* manager, bool full)
{
    const bool forced = manager && manager->m_renderOutOfRange;
    if (m_objectDissolve.GetValue() >= 0.99f && !forced) return;
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer) return;
    // This must run before UploadBoneTransforms, which sends the joint matrices to the GPU, and
    // that in turn before DeformObject, whose skinning pass reads them. Another order would skin
    // with the last frame's pose.
    if (!m_skinJoints.empty() || !m_boneBindings.empty() || !m_falloffBones.empty()) PrepareSkeleton(context);
    Scenegraph::ObjectDrawSettings& settings = context->m_drawSettings;
    static_assert(kOptionCount <= sizeof(settings.m_options), "draw options fit the draw settings");
    static_assert(kOptionRenderZOnly == MeshRenderElement::kHiddenFromCameraOption &&
                      kOptionShadowsOnly == MeshRenderElement::kShadowsOnlyOption,
                  "the surfaces' pass filter reads the node's switches");
    // The asserts above guard this copy: it writes kOptionCount bytes into a fixed array, and the
    // render elements later read two of the switches by position.
    std::copy(m_drawOptions, m_drawOptions + kOptionCount, settings.m_options);
    settings.m_growTime = m_fertilizerTime.GetValue();
    settings.m_growBackTime = m_fertilizerBackTime.GetValue();
    settings.m_maxSubdivisionDistance = m_subdivisionDistance.GetValue();
    settings.m_minSubdivisionDistance = m_subdivisionNearDistance.GetValue();
    context->m_motionBlurVelocityScale = m_motionBlurVelocityScale.GetValue();
    settings.m_colourUVChannel = m_colourUVSet;
    settings.m_diffuseUVChannel = m_diffuseUVSet;
    settings.m_uvOutputScale[0] = m_uvOutputScaleX.GetValue();
    settings.m_uvOutputScale[1] = m_uvOutputScaleY.GetValue();
    settings.m_uvOutputOffset[0] = m_uvOutputOffsetX.GetValue();
    settings.m_uvOutputOffset[1] = m_uvOutputOffsetY.GetValue();
    UpdateSubMaterialStates(context);
    // A lightmap handed down the subtree reaches the layer's surfaces as
    // they are queued (ObjectLayer).
    UploadBoneTransforms();
    DeformObject(context, manager, full, full);
    // A copy of the pointers, without ownership, for FillObjectInstance calls later in the frame.
    // Update clears it before the buffers' next use.
    m_savedGeometryState = context->m_objectDeformContext;
}

bool ObjectNode::HasParentToVertexChildren() const
{
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (const Scenegraph::BaseNode* child = GetChild(i); child && child->IsKindOf(ParentToVertexNode::kTypeId))
            return true;
    return false;
}

void ObjectNode::UpdateParentToVertexChildren(RenderContext* context)
{
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer) return;
    // The deformed points are preferred; a node that nothing moves leaves this pointer null, and
    // the followers then read the layer's own points.
    D3D11::StructuredBuffer* positions = context->m_objectDeformContext.m_objectPositionBuffer;
    if (!positions) positions = layer->m_positions;
    Core::Matrix44 identity;
    identity.SetIdentity();
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->IsKindOf(ParentToVertexNode::kTypeId)) continue;
        auto* follower = static_cast<ParentToVertexNode*>(child);
        follower->ReadVertex(context, positions, identity);
        follower->SetWorldTransform(context, this);
    }
}

Core::Matrix44 ObjectNode::GetBoundsMatrix() const
{
    Core::Matrix44 scale, move;
    scale.SetIdentity();
    move.SetIdentity();
    if (const ObjectLayer* layer = GetCurrentLayer()) {
        // Half the extent is the scale and the centre is the offset, so the box from -1 to 1
        // becomes the layer's bounds. For bounds from -1 to 3 the scale is 2 and the offset 1: -1
        // maps to -2 + 1 = -1, and 1 maps to 2 + 1 = 3.
        scale.SetScale(0.5f * (layer->m_boundsMax[0] - layer->m_boundsMin[0]),
                       0.5f * (layer->m_boundsMax[1] - layer->m_boundsMin[1]),
                       0.5f * (layer->m_boundsMax[2] - layer->m_boundsMin[2]));
        move.SetTranslation(0.5f * (layer->m_boundsMax[0] + layer->m_boundsMin[0]),
                            0.5f * (layer->m_boundsMax[1] + layer->m_boundsMin[1]),
                            0.5f * (layer->m_boundsMax[2] + layer->m_boundsMin[2]));
    }
    // The scale applies first, then the offset, then the world; with the first two swapped the
    // centre would be scaled as well. Without a layer the result is the unit box at the node's
    // place.
    return scale * move * m_world;
}

int32_t ObjectNode::PickTest(Scenegraph::RenderContext* context, float x, float y, float* hitDistance)
{
    if (!context || !GetCurrentLayer()) return 0;
    // The twelve edges of the unit box: along each axis, at the four
    // combinations of ±1 on the other two.
    Core::Vector3 edges[12][2];
    for (int axis = 0, i = 0; axis < 3; ++axis)
        for (int corner = 0; corner < 4; ++corner, ++i) {
            float a[3], b[3];
            // The two bits of corner choose the signs on the other two axes. For axis 0 and corner
            // 1 the edge runs from (-1, 1, -1) to (1, 1, -1). Three axes with four corners each
            // fill the 12 entries.
            a[(axis + 1) % 3] = b[(axis + 1) % 3] = (corner & 1) ? 1.0f : -1.0f;
            a[(axis + 2) % 3] = b[(axis + 2) % 3] = (corner & 2) ? 1.0f : -1.0f;
            a[axis] = -1.0f;
            b[axis] = 1.0f;
            edges[i][0] = Core::Vector3(a[0], a[1], a[2]);
            edges[i][1] = Core::Vector3(b[0], b[1], b[2]);
        }
    float distance = 0.0f;
    if (Scenegraph::EditorObjectRenderer::PickBoxEdge(distance, Core::Vector2(x, y), edges, GetBoundsMatrix(),
                                                      context->m_viewProjection, 0.03f) == -1)
        return 0;
    // The distance is written on a hit only, so after a return of 0 the caller's value is
    // unchanged.
    if (hitDistance) *hitDistance = distance;
    return 1;
}

bool ObjectNode::FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare, float)
{
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer || !layer->CreateGPUResources()) return false;
    // The instance's readers (cloners, emitters) walk its edges and read its
    // streams by triangle corner.
    layer->EnsureTopology();
    layer->EnsureCornerStreams();
    ObjectGeometryState& g = context.m_objectDeformContext;
    // With prepare set, the context starts from the state saved by this node's last PrepareDraw;
    // otherwise it must already hold this node's state.
    if (prepare) g = m_savedGeometryState;
    // The layer's buffers where the node's own state holds none.
    const ObjectGeometryState own = g;
    if (!g.m_objectPositionBuffer) g.m_objectPositionBuffer = layer->m_positions;
    if (!g.m_vertexNormalBuffer) g.m_vertexNormalBuffer = layer->m_pointNormals;
    if (!g.m_vertexUVBuffer) g.m_vertexUVBuffer = layer->m_uvs;
    if (!g.m_normalBuffer) g.m_normalBuffer = layer->m_cornerNormals;
    if (!g.m_uvBuffers[0]) g.m_uvBuffers[0] = layer->m_cornerUVs[0];
    if (!g.m_tangentBuffer) g.m_tangentBuffer = layer->m_cornerTangents;
    if (!g.m_colourBuffer) g.m_colourBuffer = layer->m_colours;

    record.m_world = m_world;
    record.m_previousWorld = m_previousWorld;
    record.m_vertexBuffer = g.m_objectPositionBuffer;
    record.m_ownVertexBuffer = layer->m_positions;
    record.m_vertexNormalBuffer = g.m_vertexNormalBuffer;
    record.m_vertexUVBuffer = g.m_vertexUVBuffer;
    record.m_colourBuffer = g.m_colourBuffer;
    record.m_normalBuffer = g.m_normalBuffer;
    record.m_uvBuffer = g.m_uvBuffers[0];
    record.m_tangentBuffer = g.m_tangentBuffer;
    // Taken from the node's state when it has them, else from the layer,
    // without filling the state.
    record.m_wingedEdgeBuffer = own.m_wingedEdgeBuffer ? own.m_wingedEdgeBuffer : layer->m_wingedEdges.Get();
    record.m_triangleIndexBuffer = own.m_indexBuffer ? own.m_indexBuffer : layer->m_triangleIndices.Get();
    // Node buffer 3: the second UV set, per triangle corner (light maps).
    record.m_nodeBuffers[2] = own.m_uvBuffers[1] ? own.m_uvBuffers[1] : layer->m_cornerUVs[1].Get();
    record.m_vertexCount = uint32_t(layer->m_pointSkin.size());
    // Three indices make a triangle, so 36 indices give 12. Without an index buffer the count is
    // 0.
    record.m_triangleCount = record.m_triangleIndexBuffer ? record.m_triangleIndexBuffer->GetElementCount() / 3 : 0;
    record.m_wingedEdgeCount = record.m_wingedEdgeBuffer ? record.m_wingedEdgeBuffer->GetElementCount() : 0;
    record.m_polygonListBuffer = layer->m_polygonList.Get();
    record.m_polygonIndexBuffer = layer->m_polygonCorners.Get();
    // The polygon count is given only when both polygon buffers exist, so a reader that loops over
    // it cannot reach a missing buffer.
    record.m_polygonCount = record.m_polygonListBuffer && record.m_polygonIndexBuffer
                                ? layer->GetNumPolygons()
                                : 0;
    for (int k = 0; k < 3; ++k) {
        record.m_bounds[k] = layer->m_boundsMin[k];
        record.m_bounds[3 + k] = layer->m_boundsMax[k];
    }
    // Surfaces per triangle while the triangles are the layer's own.
    if (record.m_triangleIndexBuffer == layer->m_triangleIndices.Get() && layer->m_triangleMaterials) {
        record.m_triangleMaterialBuffer = layer->m_triangleMaterials;
        for (const ObjectLayer::DrawGroup& group : layer->GetDrawGroups()) {
            const float white[4] = {1, 1, 1, 1};
            const float* colour = group.m_subMaterial ? group.m_subMaterial->m_currentState.m_colour : white;
            // Four floats are appended for each draw group, white where the group has no
            // sub-material, so group i keeps its colour at 4 * i even when others lack one.
            record.m_materialColours.insert(record.m_materialColours.end(), colour, colour + 4);
        }
    }
    if (layer->m_weightMaps && layer->m_weightMapOffsets && layer->m_weightMapEntries) {
        record.m_weightMapOffsetBuffer = layer->m_weightMapOffsets;
        record.m_weightMapEntryBuffer = layer->m_weightMapEntries;
        record.m_weightMapCount = uint32_t(std::max(layer->m_weightMaps->m_numMaps, 0));
    }
    // The colour of the layer's first surface.
    if (!layer->m_materials.empty()) {
        TessarineResource::Material* material = layer->m_materials[0];
        record.m_material = material;
        if (material && !material->m_subMaterials.empty() && material->m_subMaterials[0]) {
            const TessarineResource::MaterialShadingState& state = material->m_subMaterials[0]->m_currentState;
            std::memcpy(record.m_colour, state.m_colour, sizeof(record.m_colour));
            // The surface's colour texture as drawn (distance fields sample
            // it at the nearest surface point).
            record.m_colourTexture = static_cast<D3D11::Texture*>(
                state.m_textures[TessarineResource::MaterialShadingState::kColourTexture].m_texture);
        }
    }
    return true;
}

void ObjectNode::UploadBoneTransforms()
{
    UploadFalloffBones();
    const uint32_t j = uint32_t(m_skinJoints.size());
    // A single joint does not count as a skeleton: DeformObject likewise asks for more than one.
    // The falloff bones are uploaded before this test because they can deform a node that has no
    // joints.
    if (!GetCurrentLayer() || j < 2) return;
    // Each joint takes four rows of 16 bytes, so 30 joints need 120 elements. The buffers are
    // reused while the joint count stays the same and made anew when it changes.
    if (m_skinJointBuffer && m_skinJointBuffer->GetElementCount() != j * 4) {
        m_skinJointBuffer->Release();
        m_skinJointBuffer = nullptr;
    }
    if (m_jointInfoBuffer && m_jointInfoBuffer->GetElementCount() != j) {
        m_jointInfoBuffer->Release();
        m_jointInfoBuffer = nullptr;
    }
    auto makeDynamic = [](uint32_t count) {
        auto* buffer = new D3D11::StructuredBuffer();
        if (buffer->Create(count, 16, true, false, nullptr)) return buffer;
        buffer->Release();
        return static_cast<D3D11::StructuredBuffer*>(nullptr);
    };
    if (!m_skinJointBuffer) m_skinJointBuffer = makeDynamic(j * 4);
    if (!m_jointInfoBuffer) m_jointInfoBuffer = makeDynamic(j);
    if (!m_skinJointBuffer || !m_jointInfoBuffer) return;
    auto* rows = static_cast<float*>(m_skinJointBuffer->Lock());
    if (rows) {
        // Transposed for the effect: row r holds column r of the transform.
        for (uint32_t i = 0; i < j; ++i) {
            const Core::Matrix44& m = m_skinJoints[i].m_transform;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) rows[16 * i + 4 * r + c] = m.m[c][r];
            // Index 15 is the bottom right element of the joint's matrix, 1 in an ordinary
            // transform. Zero there marks the joint as inactive for the effect, so the transform
            // has to be written first.
            if (!m_skinJoints[i].m_active) rows[16 * i + 15] = 0.0f;
        }
        m_skinJointBuffer->Unlock();
    }
    if (auto* info = static_cast<float*>(m_jointInfoBuffer->Lock())) {
        for (uint32_t i = 0; i < j; ++i) {
            for (int k = 0; k < 3; ++k) info[4 * i + k] = m_skinJoints[i].m_position[k];
            info[4 * i + 3] = 1.0f;
        }
        m_jointInfoBuffer->Unlock();
    }
}

uint64_t ObjectNode::PlainSkinKey(const ObjectLayer& layer) const
{
    uint64_t hash = Core::kDigestSeed;
    const auto fold = [&hash](const auto& value) { Core::FoldDigest(hash, &value, sizeof(value)); };
    // Buffers and effect enter by address, not by content: a skin can be shared only between nodes
    // that show the same layer through the same buffers and effect.
    const void* inputs[] = {&layer, layer.m_positions.Get(), layer.m_boneIndices.Get(), layer.m_boneWeights.Get(),
                            layer.m_weightMapOffsets.Get(), layer.m_weightMapEntries.Get(), DeformEffect()};
    fold(inputs);
    fold(uint32_t(m_skinJoints.size()));
    if (SkinnedByBones()) {
        // The bones' world and the bind: the skin in the world, whatever
        // the node's own place (see DeformObject).
        for (const BoneBinding& binding : m_boneBindings) {
            // The members are folded one by one, so padding bytes inside the structures cannot
            // make equal skins look different.
            fold(binding.m_inverseBind);
            fold(binding.m_bone);
            if (binding.m_bone) fold(binding.m_bone->m_worldMatrix);
        }
    } else {
        for (const SkinJoint& joint : m_skinJoints) {
            fold(joint.m_transform);
            fold(joint.m_active);
        }
    }
    // Smoothing, subdivision and morph settings are missing from the key because DeformObject asks
    // for it only when none of them is at work. The normal settings do count, as the shared result
    // includes the normals. Any further input of the skin or normal passes must be folded in here
    // too.
    fold(m_deformerNormalMode);
    fold(m_normalSmoothingAngle.GetValue());
    // DeformObject uses 0 for a node that cannot share, so a digest that happens to be 0 becomes
    // 1.
    return hash == 0 ? 1 : hash;
}

void ObjectNode::RegenerateNormals(RenderContext* context, ObjectLayer* layer)
{
    if (m_deformerNormalMode != 0) layer->GenerateFlatNormals(context, DeformEffect());
    else layer->GenerateNormals(context, DeformEffect());
}

// What the steps of one DeformObject share: the layer, its deform effect
// and geometry state, what deforms it, and whether the points moved.
struct ObjectNode::DeformPass {
    RenderContext* context;
    ObjectLayer* layer;
    BaseShader* effect;
    ObjectGeometryState& g;
    uint32_t n;
    // References to lists and state that live in DeformObject: a pass must not outlive the call
    // that built it.
    const std::vector<MDDNode*>& cacheNodes;
    const std::vector<MorphNode*>& morphNodes;
    const std::vector<Scenegraph::BaseNode*>& deformers;
    const std::vector<Scenegraph::BaseNode*>& folds;
    bool pla;
    bool cache;
    bool chunks;
    bool joints;
    bool falloffBones;
    bool full;
    float s;
    bool positionsChanged = false;

    // The technique run over count points.
    void Dispatch(const char* technique, uint32_t count) const
    {
        OC::BindUInt(effect, "POINTCOUNT", count);
        OC::Run(effect, technique, count, context);
    }
};

// The point animation, the caches, the folds and the morphs, on a copy of
// the layer's points (and of its colours).
void ObjectNode::MoveDeformedPoints(DeformPass& pass)
{
    RenderContext* context = pass.context;
    ObjectLayer* layer = pass.layer;
    BaseShader* effect = pass.effect;
    ObjectGeometryState& g = pass.g;
    const uint32_t n = pass.n;
    if (layer->m_colours) {
        // Working copies keep the layer itself unchanged, since other nodes draw the same layer.
        // If no colour buffer can be borrowed, the state simply holds none.
        if (D3D11::StructuredBuffer* colours = OC::Borrow(n, 4)) {
            OC::Copy(colours, layer->m_colours);
            g.m_colourBuffer = colours;
        }
    }
    D3D11::StructuredBuffer* output = OC::Borrow(n, 16);
    if (output) {
        // The copy makes the output complete before any stage runs, so a stage that is skipped
        // leaves valid points for the next one.
        OC::Copy(output, layer->m_positions);
        OC::Bind(effect, "VERTEXBUFFER", layer->m_positions);
        OC::Bind(effect, "RWVERTEXBUFFER", output);
        if (pass.pla) {
            auto* animation = static_cast<PointLevelAnimation*>(layer->m_pointAnimation.get());
            int32_t a = 0, b = 0;
            float t = 0.0f;
            // Speed scales the context's time and the offset is added afterwards: at time 2 with
            // speed 0.5 and offset 1 the animation is read at 2. Its speed does not affect the
            // caches, which go by the unscaled time.
            const float time = context->m_time * m_plaSpeed.GetValue() + m_plaOffset.GetValue();
            if (animation->GetPositionBuffer() && animation->FindFrames(time, a, b, t)) {
                OC::Bind(effect, "POINTBUFFER", animation->GetPositionBuffer());
                OC::BindUInt(effect, "FRAMEINDEX0", uint32_t(a));
                OC::BindUInt(effect, "FRAMEINDEX1", uint32_t(b));
                OC::BindFloat(effect, "FRAMEINTERPOLATE", t);
                OC::BindFloat(effect, "MDDBLENDDESTCOEFF", m_plaBlend.GetValue());
                pass.Dispatch("ApplyPLADeformer", n);
            }
        }
        if (pass.cache) {
            int32_t a = 0, b = 0;
            float t = 0.0f;
            // Cache frames are stored point by point, so another point count would read positions
            // of the wrong points. The stage is left out with a log line and the draw goes on.
            if (uint32_t(m_pointCache->m_numPoints) != n) {
                TESS_LOG(1, kObjectNodeSource, "") << "Mismatched vertex count between MDD file and object layer.";
            } else if (m_pointCache->FindFrames(context->m_time, a, b, t)) {
                // The cache's positions replace the layer's.
                BindWholeCache(effect);
                OC::Bind(effect, "POINTBUFFER", m_pointCache->GetPositionBuffer());
                OC::BindUInt(effect, "FRAMEINDEX0", uint32_t(a));
                OC::BindUInt(effect, "FRAMEINDEX1", uint32_t(b));
                OC::BindFloat(effect, "FRAMEINTERPOLATE", t);
                OC::BindUInt(effect, "FRAMECOUNT", uint32_t(m_pointCache->m_numFrames));
                pass.Dispatch("ApplyMDDDeformer", n);
            }
        }
        for (MDDNode* node : pass.cacheNodes) {
            const auto* nodeCache = dynamic_cast<const MDDFile*>(node->GetMDDFile());
            // A cache goes before a chunk animation when a node has both. PlayingCacheNodes lists
            // only nodes with one of the two, so nodeCache is not null in the branches after the
            // chunk case.
            auto* nodeChunks = nodeCache ? nullptr : dynamic_cast<MDDChunkAnimation*>(node->GetChunkAnimation());
            MDDNode::FrameBlend blend;
            if (nodeChunks) {
                if (ApplyChunkNode(effect, *context, *node, *nodeChunks, n)) pass.Dispatch("ApplyMDDChunkAnimationDeformer", n);
            } else if (uint32_t(nodeCache->m_numPoints) != n) {
                TESS_LOG(1, kObjectNodeSource, "") << "Mismatched vertex count between MDD file and object layer.";
            } else if (node->GetFrameBlend(context->m_time, blend)) {
                // Mode 2 adds the cache's offsets to what is there; the
                // falloff (a zero scale when off) weighs the points.
                Core::Matrix44 identity;
                effect->GetVariableBySemantic("MDDWEIGHTTRANSFORM")->SetMatrix(context->m_world * node->GetFalloffMatrix());
                effect->GetVariableBySemantic("MDDSPACETRANSFORM")->SetMatrix(identity);
                OC::BindFloat(effect, "MDDBLENDDESTCOEFF", node->m_falloffMode == 2 ? 1.0f : 0.0f);
                OC::Bind(effect, "POINTBUFFER", nodeCache->GetPositionBuffer());
                OC::BindUInt(effect, "FRAMEINDEX0", uint32_t(blend.m_frameA));
                OC::BindUInt(effect, "FRAMEINDEX1", uint32_t(blend.m_frameB));
                OC::BindFloat(effect, "FRAMEINTERPOLATE", blend.m_fraction);
                OC::BindUInt(effect, "FRAMECOUNT", uint32_t(nodeCache->m_numFrames));
                pass.Dispatch("ApplyMDDDeformer", n);
            }
        }
        if (pass.chunks) {
            if (uint32_t(m_chunkAnimation->m_numPoints) != n) {
                TESS_LOG(1, kObjectNodeSource, "") << "Mismatched vertex count between MDD file and object layer.";
            } else if (m_chunkAnimation->m_numFrames > 0) {
                // Time before 0 counts as 0. At 25 frames per second and time 0.5 the frame is
                // 12.5, which blends frames 12 and 13 by a half. Past the end both indices stay on
                // the last frame, so the fraction, which keeps running, blends that frame with
                // itself.
                const float frame = std::max(context->m_time, 0.0f) * m_chunkAnimationFramesPerSecond;
                const uint32_t last = uint32_t(m_chunkAnimation->m_numFrames - 1);
                const uint32_t a = std::min(uint32_t(frame), last), b = std::min(a + 1, last);
                m_chunkAnimation->UpdateChunkMatrices(frame - std::floor(frame), a, b);
                BindWholeCache(effect);
                OC::Bind(effect, "BINDPOSEBUFFER", m_chunkAnimation->GetRestPositionBuffer());
                OC::Bind(effect, "CHUNKINDEXBUFFER", m_chunkAnimation->GetPointChunkBuffer());
                OC::Bind(effect, "CHUNKTRANSFORMBUFFER", m_chunkAnimation->GetChunkMatrixBuffer());
                pass.Dispatch("ApplyMDDChunkAnimationDeformer", n);
            }
        }
        if (!pass.folds.empty()) {
            ApplyFolds(context, layer, pass.folds, output);
            // The folds run passes of their own, so both point buffers are bound again for the
            // morphs that follow.
            OC::Bind(effect, "VERTEXBUFFER", layer->m_positions);
            OC::Bind(effect, "RWVERTEXBUFFER", output);
        }
        uint32_t applied = 0;
        for (const auto& [morph, weight] : m_morphs) {
            if (!morph || weight == 0.0f || !morph->GetPointOffsetBuffer()) continue;
            // Only morphs that would really be applied are counted; those with weight 0 or without
            // a buffer were skipped above. The loop stops at the first one past the limit, so
            // which morphs are left out depends on their order in m_morphs. The controller nodes
            // below are not part of this count.
            if (applied++ == kMaxMorphsPerDraw) {
                TESS_LOG(1, kObjectNodeSource, "") << "Warning: more than " << kMaxMorphsPerDraw
                                         << " active morphs: the rest are left out.";
                break;
            }
            OC::Bind(effect, "POINTBUFFER", morph->GetPointOffsetBuffer());
            OC::BindFloat(effect, "MORPHWEIGHT", weight);
            pass.Dispatch("ApplyMorph", n);
        }
        for (MorphNode* node : pass.morphNodes) node->ApplyMorph(context, output, effect);
        // Direct3D 11 does not let a buffer be written and read as a shader input at the same
        // time. The output is the next stage's input, so it must be unbound for writing first.
        OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
        g.m_objectPositionBuffer = output;
        pass.positionsChanged = true;
    }
}

// Skinning: joints by the points' weights, falloff bones by distance.
void ObjectNode::SkinPoints(DeformPass& pass)
{
    ObjectLayer* layer = pass.layer;
    BaseShader* effect = pass.effect;
    ObjectGeometryState& g = pass.g;
    const uint32_t n = pass.n;
    if (!OC::HasTechnique(effect, "ApplySkinDeformer")) return;
    // The input is the working copy when points were moved before, else the layer's own points.
    // The pass reads one buffer and writes a second, borrowed one.
    D3D11::StructuredBuffer* input = g.m_objectPositionBuffer ? g.m_objectPositionBuffer : layer->m_positions.Get();
    D3D11::StructuredBuffer* output = input ? OC::Borrow(n, 16) : nullptr;
    if (output) {
        OC::Bind(effect, "VERTEXBUFFER", input);
        OC::Bind(effect, "BONEINDEXBUFFER", layer->m_boneIndices);
        OC::Bind(effect, "BONEWEIGHTBUFFER", layer->m_boneWeights);
        OC::Bind(effect, "WEIGHTMAPCOUNTOFFSETBUFFER", layer->m_weightMapOffsets);
        OC::Bind(effect, "WEIGHTMAPINDEXVALUEBUFFER", layer->m_weightMapEntries);
        // The joints and the falloff bones share one technique. The kind not in use gets a null
        // buffer and a count of 0, so values bound for an earlier node cannot act on this one.
        OC::Bind(effect, "SKINBONETRANSFORMS", pass.joints ? m_skinJointBuffer : nullptr);
        OC::BindUInt(effect, "SKINBONETRANSFORMCOUNT", pass.joints ? uint32_t(m_skinJoints.size()) : 0u);
        OC::Bind(effect, "FALLOFFBONES", pass.falloffBones ? m_falloffBoneBuffer : nullptr);
        OC::BindUInt(effect, "FALLOFFBONETRANSFORMCOUNT", pass.falloffBones ? uint32_t(m_falloffBones.size()) : 0u);
        OC::Bind(effect, "RWVERTEXBUFFER", output);
        pass.Dispatch("ApplySkinDeformer", n);
        OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
        // A position buffer in the state is here the copy borrowed by MoveDeformedPoints. It is
        // replaced on the next line and HandOver would no longer see it, so it goes back now.
        if (g.m_objectPositionBuffer) OC::GiveBack(g.m_objectPositionBuffer);
        g.m_objectPositionBuffer = output;
        g.m_deformed = 1;
        pass.positionsChanged = true;
    }
}

// Weight-map display: the colours of the shown weight map's weights.
void ObjectNode::ShowWeightMap(DeformPass& pass)
{
    ObjectLayer* layer = pass.layer;
    BaseShader* effect = pass.effect;
    ObjectGeometryState& g = pass.g;
    const uint32_t n = pass.n;
    if (!OC::HasTechnique(effect, "ShowWeightmap")) return;
    if (D3D11::StructuredBuffer* colours = OC::Borrow(n, 4)) {
        // A colour copy made by MoveDeformedPoints is replaced by the weight colours and goes back
        // at once; the layer's own colours must not enter the pool.
        if (g.m_colourBuffer && g.m_colourBuffer != layer->m_colours.Get()) OC::GiveBack(g.m_colourBuffer);
        OC::Bind(effect, "RWCOLOURBUFFER", colours);
        effect->SetInt("WEIGHTMAPINDEX", m_showWeightmap);
        OC::Bind(effect, "WEIGHTMAPCOUNTOFFSETBUFFER", layer->m_weightMapOffsets);
        OC::Bind(effect, "WEIGHTMAPINDEXVALUEBUFFER", layer->m_weightMapEntries);
        pass.Dispatch("ShowWeightmap", n);
        OC::Bind(effect, "RWCOLOURBUFFER", nullptr);
        g.m_colourBuffer = colours;
    }
}

// Subdivision levels (each smoothed and followed by its level's deformers)
// or smoothing alone.
void ObjectNode::SubdivideAndSmooth(DeformPass& pass)
{
    RenderContext* context = pass.context;
    ObjectLayer* layer = pass.layer;
    BaseShader* effect = pass.effect;
    if (pass.full && m_subdivisionLevels > 0) {
        for (uint32_t l = 0; l < m_subdivisionLevels; ++l) {
            layer->SubdivideLevel(context, m_subdivisionEffect);
            // Smoothing and the level's deformers work on the points SubdivideLevel has just made,
            // and the next level starts from their result. Changing the order inside the loop
            // changes the shape.
            if (pass.s > 0.001f) layer->SmoothVertices(context, effect, pass.s);
            ApplyLevelDeformers(context, layer, pass.deformers, l, m_subdivisionLevels);
        }
        pass.positionsChanged = true;
    } else if (pass.s > 0.001f) {
        // A draw without subdivision smooths less when levels are set: with s = 6 and 3 levels,
        // floor(1.5) + 1 = 2 gives 3 iterations. With 0 or 1 level the divisor is 1.
        const float iterations =
                pass.full ? pass.s
                          : std::min(kMaxSmoothingIterations, pass.s / (std::floor(float(m_subdivisionLevels) / 2.0f) + 1.0f));
        layer->SmoothVertices(context, effect, iterations);
        pass.positionsChanged = true;
    }
}

// Temporal smoothing with the previous frame's positions.
void ObjectNode::BlendWithPreviousFrame(DeformPass& pass)
{
    RenderContext* context = pass.context;
    ObjectLayer* layer = pass.layer;
    BaseShader* effect = pass.effect;
    ObjectGeometryState& g = pass.g;
    const float temporal = m_temporalSmoothing.GetValue();
    // The blend writes into the position buffer, so that must not be the layer's own. The element
    // counts must agree too: they differ, for example, after the number of subdivision levels has
    // changed, and that frame is then drawn unblended.
    if (temporal > 0.0f && m_previousFrame && g.m_objectPositionBuffer && !layer->Owns(g.m_objectPositionBuffer) &&
        m_previousFrame->GetElementCount() == g.m_objectPositionBuffer->GetElementCount() &&
        OC::HasTechnique(effect, "BlendDeformFrames")) {
        // The factor follows the frame time, so smoothing acts alike at different frame rates.
        // With temporal 0.5 and a frame of 1/60 second, f is 0.5 * 0.5 = 0.25 and the shader gets
        // 0.75. With temporal 1 it gets 1.
        const float f = std::clamp((1.0f - std::clamp(temporal, 0.0f, 1.0f)) * context->m_deltaTime * 30.0f, 0.0f, 1.0f);
        OC::Bind(effect, "RWVERTEXBUFFER", g.m_objectPositionBuffer);
        OC::Bind(effect, "VERTEXBUFFER", m_previousFrame);
        OC::BindFloat(effect, "FRAMEINTERPOLATE", 1.0f - f);
        pass.Dispatch("BlendDeformFrames", m_previousFrame->GetElementCount());
        OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
    }
}

void ObjectNode::DeformObject(RenderContext* context, RenderManager* manager, bool full, bool keepPrevious)
{
    ObjectLayer* layer = GetCurrentLayer();
    if (!context || !layer || layer->m_pointSkin.empty()) return;
    if (!m_deformEffect) m_deformEffect = AcquireObjectEffect(ObjectEffect::kDeform);
    if (!m_subdivisionEffect) m_subdivisionEffect = AcquireObjectEffect(ObjectEffect::kSubdivision);
    if (!DeformEffect() || !m_subdivisionEffect) return;
    BaseShader* effect = DeformEffect();
    ObjectGeometryState& g = context->m_objectDeformContext;
    // The stages test these pointers to learn whether an earlier stage has made a buffer, so they
    // must all start empty.
    g.Reset();
    if (!layer->CreateGPUResources()) return;
    // The limited number is written back to the node, so the stages below and later draws use it
    // as well.
    m_subdivisionLevels = LimitSubdivisionLevels(layer->GetNumPolygons(), m_subdivisionLevels);
    context->m_world = m_world;
    context->UpdateWorldMatrices();

    const uint32_t n = uint32_t(layer->m_pointSkin.size());
    const bool morphs = std::any_of(m_morphs.begin(), m_morphs.end(), [](const auto& m) { return m.first && m.second != 0.0f; });
    const bool pla = m_usePointLevelAnimation && layer->m_pointAnimation;
    const bool chunks = m_chunkAnimation && m_chunkAnimation->GetChunkMatrixBuffer();
    const bool cache = m_pointCache && m_pointCache->GetPositionBuffer();
    const std::vector<MDDNode*> cacheNodes = PlayingCacheNodes(*this, *context, manager);
    const std::vector<MorphNode*> morphNodes = ActiveMorphNodes(*this, *context, manager);
    const std::vector<Scenegraph::BaseNode*> deformers = PlayingDeformers(*context, manager);
    const std::vector<Scenegraph::BaseNode*> folds = FoldingChildren();
    // Deformers and folds are included because they work on the copy that MoveDeformedPoints
    // makes; without this flag that copy would not exist.
    const bool deforms = morphs || pla || cache || chunks || !cacheNodes.empty() || !morphNodes.empty() ||
                         !deformers.empty() || !folds.empty();
    const float s = std::clamp(m_smoothingIterations.GetValue(), 0.0f, kMaxSmoothingIterations);

    // Whatever moves the points or remakes the normals reads and writes the
    // layer's streams by triangle corner.
    const bool joints = m_skinJoints.size() > 1 && m_skinJointBuffer;
    const bool falloffBones = m_falloffBones.size() > 1 && m_falloffBoneBuffer;
    if (deforms || joints || falloffBones || m_subdivisionLevels > 0 || s > 0.001f) layer->EnsureCornerStreams();

    g.m_subdivisionLevel = 0;
    g.m_weightMapOffsetBuffer = layer->m_weightMapOffsets;
    g.m_weightMapEntryBuffer = layer->m_weightMapEntries;
    g.m_vertexUVBuffer = layer->m_uvs;
    g.m_uvBuffers[0] = layer->m_cornerUVs[0];
    g.m_indexBuffer = layer->m_triangleIndices;
    g.m_pointCountBuffer = layer->m_pointCountBuffer;
    g.m_triangleCountBuffer = layer->m_triangleCountBuffer;
    g.m_edgeCountBuffer = layer->m_edgeCountBuffer;
    g.m_deformed = deforms ? 1 : 0;


    // A plain skin (the joints alone move the points, and nothing that
    // reads the node's own state or last frame follows) is the same for
    // every node that shows the layer with the same joints and settings:
    // the first of a frame runs the passes, the others draw with its
    // buffers, which its cleanup job gives back after the frame.
    const bool plainSkin = joints && !falloffBones && !deforms && m_showWeightmap == 0 && m_subdivisionLevels == 0 &&
                           s <= 0.001f && m_temporalSmoothing.GetValue() <= 0.0f && !m_previousFrame;
    // A key of 0 keeps this node out of both halves of the sharing: it neither takes a stored skin
    // nor stores its own.
    const uint64_t skinKey = plainSkin ? PlainSkinKey(*layer) : 0;
    ObjectLayer::SharedSkin& shared = layer->m_sharedSkin;
    const uint64_t serial = ObjectDeformerCleanupJob::GetGiveBackSerial();
    // Points skinned by bones are made in the node's object space from the
    // bones' world: another node's stand where this node's would when they
    // are drawn at that node's world (this node's unless it draws at its
    // own world, not at an instance's, and no child follows its points).
    const bool sameSpace = !shared.m_fromBones || std::memcmp(&shared.m_nodeWorld, &m_worldMatrix, sizeof(Core::Matrix44)) == 0;
    // Adopting means drawing at the other node's place, which gives the same picture because the
    // points came from the bones' world. It is ruled out at an instance's place, and for nodes
    // whose followers expect points in this node's own space.
    const bool adopt = !sameSpace && std::memcmp(&m_world, &m_worldMatrix, sizeof(Core::Matrix44)) == 0 &&
                       !HasParentToVertexChildren();
    if (skinKey != 0 && shared.m_key == skinKey && shared.m_serial == serial && (sameSpace || adopt)) {
        if (adopt) {
            m_world = shared.m_nodeWorld;
            context->m_world = m_world;
            context->UpdateWorldMatrices();
        }
        // The borrowed state is used but not owned: the return below skips HandOver, so the
        // buffers go back once, through the job of the node that made them. Tessellation values
        // are not part of the key, so each node sets its own.
        g = shared.m_state;
        ++shared.m_users;
        g.m_previousPositionBuffer = m_previousFrame;
        g.m_tessellation = m_tessellationEnabled;
        g.m_maxTessellationFactor = context->m_resolutionScale * m_maxTessellationFactor.GetValue();
        return;
    }
    // This reads the user count of the skin stored before, ahead of its replacement further down.
    // A count already reported is not logged again, so a steady scene gives one message instead of
    // one a frame.
    if (skinKey != 0 && shared.m_users > 1 && shared.m_users != shared.m_reportedUsers) {
        TESS_LOG(Core::LogLevel::Info, kObjectNodeSource, "")
                << "skinned layer \"" << layer->m_name << "\": " << shared.m_users
                << " nodes share one set of skin, normal and tangent passes a frame";
        shared.m_reportedUsers = shared.m_users;
    }

    DeformPass pass{context, layer, effect, g, n, cacheNodes, morphNodes, deformers, folds, pla, cache, chunks,
                    joints, falloffBones, full, s};
    if (deforms) MoveDeformedPoints(pass);
    // Skinning follows the morphs and caches, so these act on the rest shape and the joints carry
    // the result along.
    if (joints || falloffBones) SkinPoints(pass);

    // Deformer children, on the working positions.
    if (!deformers.empty() && g.m_objectPositionBuffer) {
        ApplyDeformers(context, layer, deformers, full);
        pass.positionsChanged = true;
    }

    if (m_showWeightmap != 0 && layer->m_colours) ShowWeightMap(pass);

    SubdivideAndSmooth(pass);

    BlendWithPreviousFrame(pass);

    // When no stage moved the points, the three passes are skipped and the state holds no remade
    // normals or tangents.
    if (pass.positionsChanged) {
        RegenerateNormals(context, layer);
        layer->GenerateIndexedNormals(context, effect, m_normalSmoothingAngle.GetValue());
        layer->GenerateIndexedTangents(context, effect);
    }
    OC::Bind(effect, "VERTEXBUFFER", nullptr);
    // Stored only when a borrowed position buffer exists, that is, when the skin pass really ran.
    // This comes after the normals and tangents, so the copied state is complete for the nodes
    // that take it. The user count starts at 1 for this node.
    if (skinKey != 0 && g.m_objectPositionBuffer && !layer->Owns(g.m_objectPositionBuffer)) {
        shared.m_key = skinKey;
        shared.m_serial = serial;
        shared.m_state = g;
        shared.m_users = 1;
        shared.m_fromBones = SkinnedByBones();
        shared.m_nodeWorld = m_worldMatrix;
    }
    HandOver(context, manager, layer, keepPrevious);
    // Set after HandOver, which takes ownership only of buffers made in this draw. The field still
    // holds the last frame's points, because the cleanup job swaps in the new ones after
    // rendering.
    g.m_previousPositionBuffer = m_previousFrame;
    g.m_tessellation = m_tessellationEnabled;
    g.m_maxTessellationFactor = context->m_resolutionScale * m_maxTessellationFactor.GetValue();
}

void ObjectNode::HandOver(RenderContext* context, RenderManager* manager, ObjectLayer* layer, bool keepPrevious)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (!g.m_objectPositionBuffer && !g.m_uvBuffers[0] && !g.m_normalBuffer && !g.m_vertexNormalBuffer &&
        !g.m_colourBuffer && !g.m_vertexUVBuffer && !g.m_tangentBuffer)
        return;
    if (!m_cleanupJob) m_cleanupJob = new ObjectDeformerCleanupJob();
    // The job is added only while its usage count is 0, since a node may hand over several times
    // in a frame. Without a manager the buffers wait in the job until it is run later, at the
    // latest by the destructor.
    if (m_cleanupJob->GetUsageCount() == 0 && manager) manager->AddPostRenderOperation(m_cleanupJob);
    auto release = [&](D3D11::StructuredBuffer* buffer) {
        // The state mixes borrowed buffers with the layer's own. The ownership test keeps the
        // layer's from reaching the pool, where another node could borrow and overwrite them.
        if (buffer && !layer->Owns(buffer)) m_cleanupJob->AddBuffer(buffer);
    };
    if (g.m_objectPositionBuffer && !layer->Owns(g.m_objectPositionBuffer)) {
        // Keeping starts once temporal smoothing is above 0 and goes on while a previous frame is
        // held, even if the value returns to 0. Instance passes do not ask for it, so their points
        // go straight back.
        if (keepPrevious && (m_previousFrame || m_temporalSmoothing.GetValue() > 0.0f))
            m_cleanupJob->AddPrevious(&m_previousFrame, g.m_objectPositionBuffer);
        else
            m_cleanupJob->AddBuffer(g.m_objectPositionBuffer);
    }
    // Both pointers can name the same buffer, which was dealt with above; adding it again would
    // give it back twice.
    if (g.m_undeformedPositionBuffer != g.m_objectPositionBuffer) release(g.m_undeformedPositionBuffer);
    release(g.m_uvBuffers[0]);
    release(g.m_colourBuffer);
    release(g.m_normalBuffer);
    release(g.m_vertexNormalBuffer);
    release(g.m_vertexUVBuffer);
    release(g.m_tangentBuffer);
}

} // namespace Tessarine::Fwd
