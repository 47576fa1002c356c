#include "fwdfx/raytrace/FwdTriangleOctreeNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kOctreeAttributes = "Attributes";
constexpr const char* kOctreeVisualisation = "Visualisation";
using OctreeRow = FXBase::PropertyRow<Fwd::TriangleOctreeNode, FwdTriangleOctreeNode>;

} // namespace

FwdTriangleOctreeNode::FwdTriangleOctreeNode() : FwdBaseNode("Triangle Octree")
{
    BindSceneNode(&m_node);
    SetName("Triangle Octree");
    using N = Fwd::TriangleOctreeNode;
    using T = FwdTriangleOctreeNode;
    using R = FXBase::PropertyRequest;
    static const OctreeRow kRows[] = {
            OctreeRow{kOctreeAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            OctreeRow{kOctreeAttributes, "Dynamic", "1"}.Copies(&N::m_dynamic).Widget(R::WIDGET_CHECKBOX),
            OctreeRow{kOctreeAttributes, "Render Shadows", "0"}.Copies(&N::m_renderShadows).Widget(R::WIDGET_CHECKBOX),
            OctreeRow{kOctreeAttributes, "Has Light Cache", "0"}.Copies(&N::m_hasLightCache).Widget(R::WIDGET_CHECKBOX),
            OctreeRow::Of(kOctreeAttributes, Fwd::kTriangleOctreeNodeParameters, &N::m_specularScale),
            OctreeRow{kOctreeAttributes, "Ambient Colour", "0,0,0,0"}
                    .Keeps(&T::m_ambientColour)
                    .Widget(R::WIDGET_COLOUR),
            OctreeRow{kOctreeVisualisation, "Show Metrics", "0"}.Keeps(&T::m_showMetrics).Widget(R::WIDGET_CHECKBOX),
            OctreeRow{kOctreeVisualisation, "Show Voxels (Debug View)", "0"}
                    .Copies(&N::m_showVoxels)
                    .Widget(R::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdTriangleOctreeNode::~FwdTriangleOctreeNode()
{
    BindSceneNode(nullptr);
}

void FwdTriangleOctreeNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::TriangleOctreeNode& node = FXBase::ApplyTargetOf<Fwd::TriangleOctreeNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    for (int i = 0; i < 4; ++i) node.m_ambientColour[i] = m_ambientColour[i];
    node.m_showMetrics = m_showMetrics != 0;
    node.GetOctree().m_metricsEnabled = m_showMetrics != 0;
}

} // namespace Tessarine::FwdFX
