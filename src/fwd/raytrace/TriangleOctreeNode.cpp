#include "fwd/raytrace/TriangleOctreeNode.h"

#include "scenegraph/lights/LightNode.h"

#include <cstdio>

namespace Tessarine::Fwd {

TriangleOctreeNode::TriangleOctreeNode()
    : m_objectNodes("Object Nodes", 1000), m_boundingBox("Bounding Box", 1),
      m_boundingAccelerators("Bounding Accelerators", 1000), m_affectingLights("Affecting Lights", 1000),
      m_excludedLights("Excluded Lights", 1000), m_specularScale("Specular Scale", 1.0f),
      m_updateJob(new UpdateJob(this)), m_shadowJob(new ShadowJob(this)), m_metricsJob(new MetricsJob(this)),
      m_gbufferJob(new GenerateGBufferJob(this)), m_showVoxelsJob(new ShowVoxelsJob(this))
{
    m_affectingLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_excludedLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
}

TriangleOctreeNode::~TriangleOctreeNode() = default;

void TriangleOctreeNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager*) {}

void TriangleOctreeNode::ReleaseFrameResources()
{
    m_octree.ReleaseBuffers();
    m_built = false;
}

int32_t TriangleOctreeNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input :
         {&m_objectNodes, &m_boundingBox, &m_boundingAccelerators, &m_affectingLights, &m_excludedLights})
        out.PushBack(input);
    return 5 + Node::GetNodeInputs(out);
}

int32_t TriangleOctreeNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t n = Node::GetEnvelopes(out);
    out.PushBack(&m_specularScale);
    return n + 1;
}

void TriangleOctreeNode::SetAccumulatedIndirectLight(D3D11::RenderTarget* target)
{
    m_accumulatedIndirectLight = target;
}

Core::Matrix44 TriangleOctreeNode::GetBoxToWorld(RenderContext*)
{
    return Core::Matrix44();
}

void TriangleOctreeNode::FormatMetrics(char lines[3][128]) const
{
    for (int i = 0; i < 3; ++i) lines[i][0] = 0;
}

void TriangleOctreeNode::UpdateAndBuild(RenderContext*, RenderManager*) {}
void TriangleOctreeNode::RenderShadows(RenderContext*, RenderManager*) {}
void TriangleOctreeNode::DrawMetrics(RenderContext*, RenderManager*) {}
void TriangleOctreeNode::GenerateCellGBuffer(RenderContext*, RenderManager*) {}
void TriangleOctreeNode::ShowVoxels(RenderContext*, RenderManager*) {}
void TriangleOctreeNode::UpdateAccelerators(RenderContext*) {}
bool TriangleOctreeNode::ShadesLight(const Scenegraph::LightRecord&)
{
    return false;
}

void TriangleOctreeNode::UpdateJob::Execute(RenderContext* c, RenderManager* m) { m_node->UpdateAndBuild(c, m); }
void TriangleOctreeNode::ShadowJob::Execute(RenderContext* c, RenderManager* m) { m_node->RenderShadows(c, m); }
void TriangleOctreeNode::MetricsJob::Execute(RenderContext* c, RenderManager* m) { m_node->DrawMetrics(c, m); }
void TriangleOctreeNode::GenerateGBufferJob::Execute(RenderContext* c, RenderManager* m)
{
    m_node->GenerateCellGBuffer(c, m);
}
void TriangleOctreeNode::ShowVoxelsJob::Execute(RenderContext* c, RenderManager* m) { m_node->ShowVoxels(c, m); }

} // namespace Tessarine::Fwd
