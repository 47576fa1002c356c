/*
 * Looks up the landmark buffer of a linked face tracker and runs a compute shader that places mesh
 * vertices on those landmarks. Both mesh entry points go through Deform, which parks the buffer in
 * m_landmarks so that BindParameters can bind it during the run, then clears the binding and the
 * pointer. Without a link or without landmarks the mesh is left as it was.
 */
#include "fwd/deformers/FacialTrackingDeformerNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/FaceLandmarkSource.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/video/VideoFaceTrackerNode.h"

namespace Tessarine::Fwd {

namespace {
namespace OC = ObjectCompute;
BaseShader* g_faceTrackingEffect = nullptr;
} // namespace

FacialTrackingDeformerNode::FacialTrackingDeformerNode()
{
    UseClassEffect(g_faceTrackingEffect, "FaceTrackingDeformerShader.fx");
    m_faceTracker.AddAcceptedType(kFacialTrackingGeometryNodeTypeId);
    m_faceTracker.AddAcceptedType(VideoFaceTrackerNode::kTypeId);
}

FacialTrackingDeformerNode::~FacialTrackingDeformerNode() = default;

int32_t FacialTrackingDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_faceTracker);
    return 1 + BaseObjectDeformerNode::GetNodeInputs(out);
}

D3D11::StructuredBuffer* FacialTrackingDeformerNode::FindLandmarkBuffer() const
{
    // Link order decides. If link 0 is disabled, link 1 has no landmarks yet and link 2 has some,
    // link 2 is used.
    for (uint32_t i = 0; i < m_faceTracker.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_faceTracker.GetNode(i);
        if (!node || !node->m_enabled) continue;
        // The time ranges of the links are not consulted.
        D3D11::StructuredBuffer* landmarks = nullptr;
        // The interface is tried first. The static_cast in the second branch relies on the
        // IsKindOf test just before it.
        if (const auto* face = dynamic_cast<const FaceLandmarkSource*>(node))
            landmarks = face->GetLandmarkPositions();
        else if (node->IsKindOf(VideoFaceTrackerNode::kTypeId))
            landmarks = static_cast<VideoFaceTrackerNode*>(node)->GetLandmarkBuffer();
        if (landmarks) return landmarks;
    }
    return nullptr;
}

void FacialTrackingDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    BindCommonParameters(context, effect);
    OC::Bind(effect, "FACEPOSITIONBUFFER", m_landmarks);
}

void FacialTrackingDeformerNode::Deform(RenderContext* context, const DeformerBuffers& buffers,
                                        D3D11::DrawIndirectArgumentBuffer* indirect)
{
    if (!EffectInUse() || !context || !buffers.m_positions || m_faceTracker.GetNumLinks() == 0) return;
    // Has to be set before RunMeshOperation, since BindParameters takes no buffer argument and
    // reads this member.
    m_landmarks = FindLandmarkBuffer();
    if (!m_landmarks) return;
    RunMeshOperation(context, buffers, indirect);
    // The effect outlives this run, so the landmark buffer, which this node does not own, is taken
    // off it again.
    if (BaseShader* effect = EffectInUse()) OC::Bind(effect, "FACEPOSITIONBUFFER", nullptr);
    m_landmarks = nullptr;
}

void FacialTrackingDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    Deform(context, buffers, nullptr);
}

void FacialTrackingDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                                    D3D11::DrawIndirectArgumentBuffer* indirect)
{
    Deform(context, buffers, indirect);
}

} // namespace Tessarine::Fwd
