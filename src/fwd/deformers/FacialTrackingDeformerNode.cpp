#include "fwd/deformers/FacialTrackingDeformerNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/DeformerKernelSupport.h"
#include "fwd/geometry/FacialTrackingGeometryNode.h"
#include "fwd/objects/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {
namespace OC = ObjectCompute;
DeformerClassEffect g_faceTrackingEffect("FaceTrackingDeformerShader.fx");
} // namespace

FacialTrackingDeformerNode::FacialTrackingDeformerNode() : m_effect(g_faceTrackingEffect)
{
    m_faceTracker.AddAcceptedType(FacialTrackingGeometryNode::kTypeId);
    m_faceTracker.AddAcceptedType(Scenegraph::Node::kTypeId * kVideoFaceTrackerPrime);
}

FacialTrackingDeformerNode::~FacialTrackingDeformerNode() = default;

int32_t FacialTrackingDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_faceTracker);
    return 1 + BaseObjectDeformerNode::GetNodeInputs(out);
}

D3D11::StructuredBuffer* FacialTrackingDeformerNode::FindLandmarkBuffer() const
{
    for (uint32_t i = 0; i < m_faceTracker.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_faceTracker.GetNode(i);
        if (!node || !node->m_enabled) continue;
        // The time ranges of the links are not consulted.
        if (node->IsKindOf(FacialTrackingGeometryNode::kTypeId))
            if (D3D11::StructuredBuffer* landmarks = static_cast<FacialTrackingGeometryNode*>(node)->GetPositionBuffer())
                return landmarks;
    }
    return nullptr;
}

void FacialTrackingDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    BaseShader* effect = m_effect.Get();
    if (!effect || !context || !buffers.m_positions || m_faceTracker.GetNumLinks() == 0) return;
    D3D11::StructuredBuffer* landmarks = FindLandmarkBuffer();
    if (!landmarks) return;
    DeformerWorldScope world(context, m_worldMatrix);
    OC::Bind(effect, "NORMALBUFFER", buffers.m_normals);
    OC::Bind(effect, "RWVERTEXBUFFER", buffers.m_positions);
    const uint32_t count = buffers.m_positions->GetElementCount();
    OC::BindUInt(effect, "POINTCOUNT", count);
    OC::Bind(effect, "FACEPOSITIONBUFFER", landmarks);
    BindChunkBuffers(effect, buffers, m_vertexSourceMode == 1);
    OC::Run(effect, "ApplyDisplacement", count, context);
    OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
    OC::Bind(effect, "FACEPOSITIONBUFFER", nullptr);
}

} // namespace Tessarine::Fwd
