// Which parents run the post effects among their children on an image of
// their own, so that the effects do not register with the frame: the
// video-processing nodes, the generators and the fields, and a
// render-to-surfaces node unless it passes them through. A cylindrical
// camera shares the generators' type number, and an effect below it is the
// camera's like an effect below any camera.
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/layers/RenderToSurfacesNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/cameras/CylindricalCameraNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace Tessarine;

TEST(PostProcessParents, OnlyImageMakersRunTheirEffectChildren)
{
    auto surfaces = [](int32_t passThrough) {
        auto node = std::make_unique<Fwd::RenderToSurfacesNode>();
        node->m_passThrough = passThrough;
        return std::unique_ptr<Scenegraph::BaseNode>(std::move(node));
    };
    struct Case {
        const char* parent;
        std::function<std::unique_ptr<Scenegraph::BaseNode>()> make;
        bool runs;
    } cases[] = {
            {"video processing", [] { return std::make_unique<Fwd::VideoProcessingBaseNode>(); }, true},
            {"generator", [] { return std::make_unique<Fwd::BaseGeneratorNode>(); }, true},
            {"field", [] { return std::make_unique<Fwd::FieldNode>(); }, true},
            {"render to surfaces", [&] { return surfaces(0); }, true},
            {"render to surfaces passing through", [&] { return surfaces(1); }, false},
            {"cylindrical camera", [] { return std::make_unique<Scenegraph::CylindricalCameraNode>(); }, false},
            {"plain node", [] { return std::make_unique<Scenegraph::Node>(); }, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Scenegraph::BaseNode> parent = c.make();
        EXPECT_EQ(Fwd::BasePostProcessNode::AppliesPostProcessChildren(parent.get()), c.runs) << c.parent;
    }
    EXPECT_FALSE(Fwd::BasePostProcessNode::AppliesPostProcessChildren(nullptr));
}

} // namespace
