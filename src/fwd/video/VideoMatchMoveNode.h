#pragma once
// "Match Move": a test node for planar camera tracking. Over the viewport it
// draws where the pose recovered from a marked plane's homography puts the
// plane (grey outline), and the camera path found by chaining frame-to-frame
// homographies of a synthetic planar target seen through the linked camera
// (orange). Homographies come from five point pairs by SVD. It produces no
// image: the chain passes its input on.

#include "core/math/Matrix44.h"
#include "fwd/cameras/MatchMoveSolver.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class BaseShader;
class EffectRenderElement;

class VideoMatchMoveNode : public VideoProcessingBaseNode {
public:
    static constexpr uint32_t kPrime = 4787;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    // Seconds of scene time between two camera samples of the path.
    static constexpr float kPathStep = 0.1f;

    VideoMatchMoveNode();
    ~VideoMatchMoveNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The outline and the camera path over the bound target, through the
    // context's view-projection. Nothing without a linked camera and a
    // linked region of at least five points.
    void DrawMatchMove(RenderContext* context);

    // The pose a plane homography stands for with focal scales fx, fy:
    // rotation rows a, b, a x b and the translation in the last row.
    static Core::Matrix44 PoseFromHomography(const MatchMove::Homography& h, float fx, float fy);
    // step x accumulated with step divided by its last element first; false,
    // leaving out unchanged, when that element is zero or the product is not
    // finite (the path then skips the step).
    static bool ChainHomography(const MatchMove::Homography& step, const MatchMove::Homography& accumulated,
                                MatchMove::Homography& out);

    Scenegraph::NodeInput m_trackedFeatureSource;
    Scenegraph::NodeInput m_planarRegion;
    Scenegraph::NodeInput m_camera;
    float m_homographyA[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float m_homographyB[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

private:
    static bool DrawCallback(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                             int32_t passType, BaseShader* effect);
};

struct VideoMatchMoveNodeType : Scenegraph::NodeTypeDeclaration<VideoMatchMoveNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"7760B5DD-16B3-4A1E-8BCD-54E1FE6EE7AF",
                                                            "Match Move",
                                                            "Video Match Move",
                                                            "Test",
                                                            0xD5CA97,
                                                            "FwdVideoMatchMoveNode"};
};

} // namespace Tessarine::Fwd
