/*
 * Collects debug shapes, line batches and text in queues and draws them in one go from a render
 * job, and finds gameplay nodes among a node's children. The Draw calls only append records,
 * stamped with the current record camera; Render adds the job to pass 1, and the job calls
 * RenderDebugGeometry, which draws the queues and empties them. Line points gather in a CPU array
 * that is copied to the vertex buffer once per draw. Device objects are made in the constructor
 * or, if there was no device yet, on a later Render.
 */
#include "fwd/lights/GameplayRendererNode.h"

#include "d3d11/BitmapText.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayerOverlay.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Gameplay {

namespace {
constexpr uint32_t kLevelPrime = 383;

// Looks at direct children only, in order, and skips empty slots; a null node gives null, so the
// result of another search can be passed straight in.
Scenegraph::BaseNode* FirstChildOfKind(Scenegraph::BaseNode* node, uint32_t typeId)
{
    if (!node) return nullptr;
    for (uint32_t i = 0; i < node->m_children.GetCount(); ++i) {
        auto* child = static_cast<Scenegraph::BaseNode*>(node->m_children[i]);
        if (child && child->IsKindOf(typeId)) return child;
    }
    return nullptr;
}
} // namespace

GameplayRendererNode* FindGameplayRendererChild(Scenegraph::BaseNode* node)
{
    return static_cast<GameplayRendererNode*>(FirstChildOfKind(node, GameplayRendererNode::kTypeId));
}

Scenegraph::BaseNode* FindLevelChild(Scenegraph::BaseNode* node)
{
    return FirstChildOfKind(node, Scenegraph::BaseNode::kTypeId * kLevelPrime);
}

} // namespace Tessarine::Gameplay

namespace Tessarine::Fwd {

namespace {

BaseShader* g_gameplayEffect = nullptr;
const char* const kGameplayEffectName = "GameplayRenderShader.fx";

} // namespace

void GameplayRendererRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The node clears this pointer when it is destroyed, which turns a job that is still
    // registered into a no-op.
    if (!m_node || !context) return;
    // The pass has handed its targets back: the overlay goes on the layer.
    RenderLayerOverlayScope overlay(context, manager, true);
    m_node->RenderDebugGeometry(context);
}

// The point array gets its full size at once, 32,768 x 6 = 196,608 floats, so DrawLines can copy
// into it without growing it.
GameplayRendererNode::GameplayRendererNode() : m_linePoints(size_t(kLineCapacity) * 6, 0.0f)
{
    m_shapes.reserve(16);
    m_lines.reserve(16);
    m_job = new GameplayRendererRenderJob(this);
    AcquireDeviceObjects();
}

GameplayRendererNode::~GameplayRendererNode()
{
    if (m_job) {
        // Cut before the release, because a pass may still hold the job and run it after the node
        // is gone.
        m_job->m_node = nullptr;
        m_job->Release();
    }
    for (BaseGeometry* g : {m_box, m_sphere, m_cylinder, m_lineGeometry})
        if (g) g->Release();
    if (m_text) m_text->Release();
    // Gives back only the class effect; one set through SetEffect is not owned and is left alone.
    ReleaseShared(m_classEffect, g_gameplayEffect);
}

bool GameplayRendererNode::AcquireDeviceObjects()
{
    // Once tried with a device, creation is not repeated: later calls just report whether the
    // class effect exists.
    if (m_deviceObjectsTried) return m_classEffect != nullptr;
    // Returns before the flag is set, so a node built ahead of the device can try again from
    // Render.
    if (!D3D11::RenderDevice::GetGpuDevice()) return false;
    m_deviceObjectsTried = true;
    m_box = CreateBoxGeometry(false, false, 1.0f, false, 1.0f, 1.0f);
    m_sphere = CreateSphereGeometry(10, 10, 1.0f);
    m_cylinder = CreateCylinderGeometry(50, false, 1.0f, false, 1.0f, 1, 1.0f);

    m_lineBuffer = new D3D11::VertexBuffer();
    // Room for the full capacity: 32,768 segments x 24 bytes = 786,432 bytes.
    if (m_lineBuffer->Create(kLineCapacity * kSegmentBytes, true, nullptr)) {
        m_lineGeometry = new BaseGeometry();
        VertexStreamDesc desc;
        desc.m_element.SemanticName = "POSITION";
        desc.m_element.SemanticIndex = 0;
        desc.m_element.Format = Platform::Gpu::FORMAT_R32G32B32_FLOAT;
        desc.m_element.AlignedByteOffset = 0;
        desc.m_stride = 12;
        m_lineGeometry->AddVertexStream(m_lineBuffer, desc);
        m_lineGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
        m_lineGeometry->m_vertexCount = 2 * kLineCapacity;
        m_lineGeometry->m_primitiveCount = kLineCapacity;
        const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        m_lineGeometry->SetBounds(lo, hi);
    }
    m_lineBuffer->Release(); // the geometry holds it
    // Without the geometry nobody else keeps the buffer after the release above, so the pointer
    // must not be used again.
    if (!m_lineGeometry) m_lineBuffer = nullptr;

    m_text = new D3D11::BitmapText();
    // Without the font m_text stays null, and DrawText and PrintText then do nothing.
    if (!m_text->Create("DejaVu Sans Mono", 18)) {
        m_text->Release();
        m_text = nullptr;
    }
    // Detach passes the new effect's reference on to the shared pointer; otherwise the temporary
    // Ref would drop it on return.
    m_classEffect =
            TakeShared(g_gameplayEffect, [] { return BaseShader::CreateFromEmbedded(kGameplayEffectName).Detach(); });
    return m_classEffect != nullptr;
}

BaseShader* GameplayRendererNode::EffectInUse() const
{
    return m_effect ? m_effect : m_classEffect;
}

// Stores pointers, not copies, of the geometry and camera, so a record camera has to live until
// the job has run. The geometry may be null when there was no device; such a record is skipped at
// draw time.
void GameplayRendererNode::QueueShape(BaseGeometry* geometry, const float colour[4], bool wireframe,
                                      const Core::Matrix44& world)
{
    ShapeRecord record;
    record.m_world = world;
    std::copy(colour, colour + 4, record.m_colour);
    record.m_geometry = geometry;
    record.m_camera = m_recordCamera;
    record.m_wireframe = wireframe;
    m_shapes.push_back(record);
}

void GameplayRendererNode::DrawBox(const float colour[4], bool wireframe, const Core::Matrix44& world)
{
    QueueShape(m_box, colour, wireframe, world);
}

void GameplayRendererNode::DrawSphere(const float colour[4], bool wireframe, const Core::Matrix44& world)
{
    QueueShape(m_sphere, colour, wireframe, world);
}

void GameplayRendererNode::DrawCylinder(const float colour[4], bool wireframe, const Core::Matrix44& world)
{
    QueueShape(m_cylinder, colour, wireframe, world);
}

// Appends the batch behind the segments already queued and records its range. With 32,000 queued,
// 767 more fit (32,767 in all) and 768 are dropped. The sum is taken in 64 bits, so a huge count
// cannot wrap round and pass the test.
void GameplayRendererNode::DrawLines(const float* points, uint32_t segmentCount, const float colour[4],
                                     const Core::Matrix44& world)
{
    if (!points || segmentCount == 0) return;
    // A batch that would fill the buffer is dropped whole.
    if (uint64_t(m_queuedLineCount) + segmentCount >= kLineCapacity) return;
    // Six floats per segment: with 100 segments queued, the batch starts at float 600.
    std::memcpy(m_linePoints.data() + size_t(m_queuedLineCount) * 6, points, size_t(segmentCount) * kSegmentBytes);
    LineRecord record;
    record.m_world = world;
    std::copy(colour, colour + 4, record.m_colour);
    record.m_firstSegment = int32_t(m_queuedLineCount);
    record.m_segmentCount = int32_t(segmentCount);
    record.m_camera = m_recordCamera;
    m_lines.push_back(record);
    m_queuedLineCount += segmentCount;
}

void GameplayRendererNode::DrawText(const float position[2], float size, const float colour[4], const char* text)
{
    if (m_text && text) m_text->AddText(text, position[0], position[1], colour, size);
}

void GameplayRendererNode::PrintText(const char* text)
{
    if (m_text && text) m_text->AddLine(text);
}

ObjectLoaderHandler* GameplayRendererNode::GetObjectLoaderHandler()
{
    return ObjectLoaderHandler::GetCurrent();
}

void GameplayRendererNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    AcquireDeviceObjects();
    if (!EffectInUse() || !context || !manager) return;
    context->m_world = m_worldMatrix;
    if (RenderPass* pass = manager->GetRenderPass(1)) pass->AddPostRenderJob(m_job);
}

// Uploads the lines, draws shapes, then lines, then text, and clears the queues whether or not an
// effect or technique was found.
void GameplayRendererNode::RenderDebugGeometry(RenderContext* context)
{
    BaseShader* effect = EffectInUse();
    // All batches go up in one copy before any is drawn, because each draw below reads its own
    // range of the same buffer.
    if (effect && m_queuedLineCount > 0 && !m_lines.empty() && m_lineBuffer) {
        if (void* mapped = m_lineBuffer->Lock()) {
            std::memcpy(mapped, m_linePoints.data(), size_t(m_queuedLineCount) * kSegmentBytes);
            m_lineBuffer->Unlock();
        }
    }
    // Copies, because a record with its own camera overwrites both matrices in the context.
    const Core::Matrix44 view = context->m_view, projection = context->m_projection;
    D3D11::ShaderTechnique* solid = effect ? effect->GetTechnique("DrawGeometry") : nullptr;
    D3D11::ShaderTechnique* wireframe = effect ? effect->GetTechnique("DrawWireframeGeometry") : nullptr;
    // Sets the record's camera, world and colour; true when a camera was
    // used (the frame's view comes back after the draw).
    auto prepare = [&](const Core::Matrix44& world, const float colour[4], Scenegraph::BaseCameraNode* camera) {
        if (camera) {
            context->m_view = camera->m_view;
            context->m_projection = camera->m_projection;
            context->UpdateViewMatrices();
        }
        context->m_world = world;
        context->UpdateWorldMatrices();
        std::copy(colour, colour + 4, context->m_materialState.m_colour);
        return camera != nullptr;
    };
    // Only the view and projection need putting back; world and colour are set afresh for each
    // record.
    auto restore = [&](bool cameraUsed) {
        if (!cameraUsed) return;
        context->m_view = view;
        context->m_projection = projection;
        context->UpdateViewMatrices();
    };
    if (solid) {
        // Shapes are drawn only when both techniques exist, since each record picks one of them;
        // lines need just the solid one.
        if (wireframe)
            for (const ShapeRecord& shape : m_shapes) {
                if (!shape.m_geometry) continue;
                const bool cameraUsed = prepare(shape.m_world, shape.m_colour, shape.m_camera);
                effect->SetTechnique(shape.m_wireframe ? wireframe : solid);
                shape.m_geometry->Render(context, effect);
                restore(cameraUsed);
            }
        if (m_lineGeometry)
            for (const LineRecord& line : m_lines) {
                const bool cameraUsed = prepare(line.m_world, line.m_colour, line.m_camera);
                effect->SetTechnique(solid);
                // Two vertices per segment: a batch of 3 segments starting at segment 100 draws 6
                // vertices from vertex 200.
                m_lineGeometry->m_startVertex = uint32_t(line.m_firstSegment) * 2;
                m_lineGeometry->m_primitiveCount = uint32_t(line.m_segmentCount);
                m_lineGeometry->m_vertexCount = uint32_t(line.m_segmentCount) * 2;
                m_lineGeometry->Render(context, effect);
                restore(cameraUsed);
            }
    }
    // Outside the technique test, so text appears even when the effect is missing.
    if (m_text) m_text->Render();
    m_shapes.clear();
    m_lines.clear();
    // Must be reset together with the records: the next batch takes its first segment from this
    // count.
    m_queuedLineCount = 0;
}

} // namespace Tessarine::Fwd
