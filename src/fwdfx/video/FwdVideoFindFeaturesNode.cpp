/*
 * Builds a video node type around an embedded run-time node: the constructor binds that node and
 * adds the properties that act on it, and the destructor unbinds it. Applying properties runs the
 * base step, then marks the receiving node for processing.
 */
#include "fwdfx/video/FwdVideoFindFeaturesNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kFindFeaturesAttributes = "Attributes";
constexpr FXBase::PropertyChoice kFeatureModes[] = {{0, "Corners"}, {1, "Edge Junctions"}, {2, "Edges"}};
using FeatureRow = FXBase::PropertyRow<Fwd::VideoFindFeaturesNode>;

} // namespace

FwdVideoFindFeaturesNode::FwdVideoFindFeaturesNode() : FwdBaseVideoProcessingNode("Video Find Features", true, true, true)
{
    BindSceneNode(&m_node);
    using N = Fwd::VideoFindFeaturesNode;
    // Static, so the table is built once, at the first construction, and shared by later nodes;
    // the node it acts on is passed separately below.
    static const FeatureRow kRows[] = {
            FeatureRow{kFindFeaturesAttributes, "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kFeatureModes),
            FeatureRow::Of(kFindFeaturesAttributes, Fwd::kVideoFindFeaturesNodeParameters, &N::m_threshold)
                    .Named("Feature Threshold")
                    .Default("0.001"),
            FeatureRow::Of(kFindFeaturesAttributes, Fwd::kVideoFindFeaturesNodeParameters, &N::m_minimumDistance)
                    .Named("Feature Minimum Distance"),
            FeatureRow::Of(kFindFeaturesAttributes, Fwd::kVideoFindFeaturesNodeParameters, &N::m_junctionRadius),
            FeatureRow::Of(kFindFeaturesAttributes, Fwd::kVideoFindFeaturesNodeParameters, &N::m_junctionAngle),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName(GetTypeName());
}

// m_node is a member and is destroyed before the base class, so the binding is cleared while the
// node still exists.
FwdVideoFindFeaturesNode::~FwdVideoFindFeaturesNode() { BindSceneNode(nullptr); }

void FwdVideoFindFeaturesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    // The flag goes to the node chosen between target and m_node, which need not be the embedded
    // one.
    FXBase::ApplyTargetOf(target, m_node).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoFindFeaturesNode>();

} // namespace Tessarine::FwdFX
