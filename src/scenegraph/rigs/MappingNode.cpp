/*
 * Supplies the matrix that takes points into a mapping's space. Types other than perspective use
 * the inverse of the node's world matrix; the perspective type multiplies the view and projection
 * of a linked camera, which is first brought up to date if it is not the one being rendered with.
 */
#include "scenegraph/rigs/MappingNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/RenderContext.h"

#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_mappingNodeListed = ListParameterTable("MappingNode", kMappingNodeParameters);

} // namespace

namespace {

// The render device's viewport shape, or 16:9 without a device or with an
// empty viewport.
float ViewportAspectRatio()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    if (!device)
        return MappingNode::kDefaultAspectRatio;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    device->GetViewportRect(x, y, width, height);
    // The height is the divisor, hence the test; 1920 x 1080 gives 1.7778.
    return height != 0 ? float(width) / float(height) : MappingNode::kDefaultAspectRatio;
}

} // namespace

MappingNode::MappingNode() { NameParameters(*this, kMappingNodeParameters); }

MappingNode::~MappingNode() = default;

uint32_t MappingNode::GetTypeId() const { return kTypeId; }

Core::Matrix44& MappingNode::GetMappingMatrix(Core::Matrix44& out, RenderContext* context)
{
    out = m_worldMatrix;
    if (m_mappingType != kPerspective) {
        out.SetInverse(m_worldMatrix, false, nullptr);
        return out;
    }
    // Each linked camera overwrites `out`, so the last one wins; with none linked, `out` stays the
    // node's world matrix.
    for (uint32_t i = 0; i < m_transformModifiers.GetNumLinks(); ++i) {
        BaseNode* linked = m_transformModifiers.GetNode(i);
        if (!linked || !linked->IsKindOf(BaseCameraNode::kPrime))
            continue;
        auto* camera = static_cast<BaseCameraNode*>(linked);
        // The context's own camera is used as it stands. Another camera is evaluated and given the
        // viewport's shape before its matrices are read; without a context they are read
        // unchanged.
        if (context && camera != context->m_camera) {
            const float aspect = ViewportAspectRatio();
            if (context->m_nodePath.GetCount() > 0)
                BaseNode::EvaluateNodeFromRoot(context->m_nodePath[0], camera, context);
            camera->SetAspectRatio(aspect);
        }
        out = camera->m_view * camera->m_projection;
    }
    return out;
}

} // namespace Tessarine::Scenegraph
