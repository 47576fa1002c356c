/*
 * Supplies the camera behaviour that derived cameras build on: competing to be active, filtering
 * layers and keeping last frame's matrices. The defaults describe a single perspective view
 * without depth of field, and the view hooks do nothing. Update has to run before the frame's view
 * and projection are rebuilt, because it saves whatever they hold at that moment.
 * SetProjectionOffset comes after the rebuild, as it multiplies the projection already there.
 */
#include "scenegraph/cameras/BaseCameraNode.h"

#include "core/system/RefCounter.h"

#include <cstring>

namespace Tessarine::Scenegraph {

namespace {

bool IsLinked(const NodeInput& input, const BaseNode* node)
{
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i)
        if (input.GetNode(i) == node)
            return true;
    return false;
}

} // namespace

BaseCameraNode::BaseCameraNode() : m_includedObjects("Included Objects"), m_excludedObjects("Excluded Objects") {}

BaseCameraNode::~BaseCameraNode()
{
    if (m_heldResource)
        m_heldResource->Release();
}

uint32_t BaseCameraNode::GetTypeId() const { return kTypeId; }

void BaseCameraNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    m_previousView = m_view;
    // Equal bytes mean nobody has rebuilt the projection since the offset was applied, so the
    // saved matrix without the offset is the right one to keep. After a rebuild the two differ and
    // m_projection is taken as it is.
    const bool offset = std::memcmp(m_projection.m, m_offsetProjection.m, sizeof(m_projection.m)) == 0;
    m_previousProjection = offset ? m_projectionBeforeOffset : m_projection;
}

void BaseCameraNode::OfferCamera(float time, BaseCameraNode*& best, int32_t key)
{
    if (!IsInRangeAt(time) || !m_active || m_notActiveCandidate || m_cameraKey != key)
        return;
    // The strict comparison lets the first camera offered win a tie: priorities 0, 2, 2 leave the
    // second camera as best.
    if (!best || GetPriority() > best->GetPriority())
        best = this;
}

int32_t BaseCameraNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_includedObjects);
    out.PushBack(&m_excludedObjects);
    // The camera's own two inputs come before Node's, and the result counts both groups.
    return 2 + Node::GetNodeInputs(out);
}

float* BaseCameraNode::GetDepthOfField(float* out, float)
{
    for (int i = 0; i < 4; ++i)
        out[i] = 0.0f;
    return out;
}

void BaseCameraNode::SetAspectRatio(float) {}

int32_t BaseCameraNode::GetViewCount() { return 1; }

bool BaseCameraNode::UsesViewportAspect() { return true; }

void BaseCameraNode::BeginView(RenderContext*, int32_t, bool) {}

void BaseCameraNode::EndView(RenderContext*, int32_t, bool) {}

void BaseCameraNode::EndViews(RenderContext*, bool) {}

void BaseCameraNode::ResolveViews(RenderContext*, void*) {}

void BaseCameraNode::ResolveRenderLayer(RenderContext*, BaseRenderManager*) {}

float BaseCameraNode::GetNearPlane() { return 0.1f; }

float BaseCameraNode::GetFarPlane() { return 1000.0f; }

void BaseCameraNode::PrepareFrame(RenderContext*) {}

float BaseCameraNode::GetPriority() { return 0.0f; }

bool BaseCameraNode::IsOrthographic() { return false; }

bool BaseCameraNode::IsHeadMounted() { return false; }

void BaseCameraNode::SetProjectionOffset(float x, float y, float z)
{
    m_projectionOffset[0] = x;
    m_projectionOffset[1] = y;
    m_projectionOffset[2] = z;
    Core::Matrix44 t;
    t.SetTranslation(x, y, z);
    // Saved before the multiplication, for Update. A second call without a rebuild in between adds
    // its offset to the first, and the saved matrix then contains the first one.
    m_projectionBeforeOffset = m_projection;
    m_projection = m_projection * t;
    m_offsetProjection = m_projection;
}

bool BaseCameraNode::RendersLayer(BaseNode* layer, int32_t)
{
    if (!layer)
        return true;
    // Any included link puts the excluded list out of use, so a layer linked in both is rendered.
    if (m_includedObjects.GetNumLinks() > 0)
        return IsLinked(m_includedObjects, layer);
    return !IsLinked(m_excludedObjects, layer);
}

} // namespace Tessarine::Scenegraph
