#pragma once
// The headset camera at run time: two eye views placed by the headset's
// tracked eye poses relative to the camera node (the rig), with the
// headset's own per-eye projections, drawn side by side in one multi-view
// frame. The eye cells can shrink and grow frame by frame to hold the
// frame rate (dynamic resolution); after the layer's multisample resolve
// eyes drawn below full size are stretched back over their cells. Without
// a headset both eyes see through the camera itself, at 1332 x 1586 each.

#include "fwd/cameras/CameraNode.h"
#include "fwd/cameras/EyePairViewportDrawing.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Core {
class BaseHMD;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;

class HMDCameraNode : public Scenegraph::WithParameters<HMDCameraNode, CameraNode> {
public:
    static constexpr uint32_t kPrime = 2441;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::CameraNode::kTypeId, kPrime);
    // The eye size without a headset.
    static constexpr uint32_t kDefaultEyeWidth = 1332;
    static constexpr uint32_t kDefaultEyeHeight = 1586;
    // Frame times (milliseconds) above which the dynamic scale falls by
    // 10 % a frame and below which it rises by 5 % a frame.
    static constexpr double kSlowFrameMs = 10.0;
    static constexpr double kFastFrameMs = 9.0;
    static constexpr float kMinScale = 0.1f;

    HMDCameraNode();
    ~HMDCameraNode() override;

    uint32_t GetTypeId() const override;
    // The node's update, then this frame's matrices become the previous
    // frame's; in a scene's first 0.2 s the head position average restarts.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    EditorObjectRenderer* GetEyePairRenderer() const { return m_eyePairDrawing.GetRenderer(); }
    void SetWorldTransform(Scenegraph::RenderContext* context, Scenegraph::BaseNode* parent) override;
    void SetAspectRatio(float aspectRatio) override;
    void ResolveRenderLayer(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void PrepareFrame(Scenegraph::RenderContext* context) override;

    // The open headset (null: none). The device's; tests give their own.
    virtual Core::BaseHMD* GetHeadset() const;
    // The device's mean frame rate over its last frames (frames a second).
    virtual double GetMeanFrameRate() const;
    // The device's resolution percentage (100 unless changed).
    virtual int32_t GetResolutionPercentage() const;

    // One frame of dynamic resolution: the scale after a frame at the
    // given rate (a zero time step leaves it as it is), held within
    // [minimum, maximum] (the minimum wins) and then within [0.1, 1].
    static float StepDynamicScale(float scale, double frameRate, float timeStep, float minimum, float maximum);
    // The eye size for a recommended size and the resolution percentage
    // (a percentage of 0 or less counts as 100).
    static void BaseEyeSize(uint32_t recommendedWidth, uint32_t recommendedHeight, int32_t percentage,
                            uint32_t& width, uint32_t& height);

    const Core::Matrix44& GetEyeView(int32_t eye) const { return m_eyeViews[eye & 1]; }
    const Core::Matrix44& GetEyeWorld(int32_t eye) const { return m_eyeWorlds[eye & 1]; }
    const Core::Matrix44& GetRig() const { return m_rig; }
    float GetDynamicScale() const { return m_dynamicScale; }

    Scenegraph::Envelope m_resolutionScaling;
    Scenegraph::Envelope m_dynamicMinScale;
    Scenegraph::Envelope m_dynamicMaxScale;
    int32_t m_recentreX = 0;
    int32_t m_recentreY = 0;
    int32_t m_recentreZ = 0;
    int32_t m_useDynamicResolution = 0;
    BaseShader* m_shaderOverride = nullptr; // not owned

private:
    // The headset's pose of the eye, moved by the recentring flags.
    Core::Matrix44 RecentredEyePose(Core::BaseHMD& headset, int32_t eye) const;

    Core::Matrix44 m_eyeViews[2];
    Core::Matrix44 m_eyeWorlds[2];
    Core::Matrix44 m_eyeProjections[2];
    Core::Matrix44 m_previousEyeProjections[2];
    Core::Matrix44 m_rig;
    Core::Matrix44 m_inverseRig;
    float m_dynamicScale = 1.0f;
    BaseShader* m_defaultShader = nullptr; // one reference on the shared effect
    BaseGeometry* m_quad = nullptr;        // one reference on the shared quad
    EyePairViewportDrawing m_eyePairDrawing;
};

inline constexpr Scenegraph::Parameter<HMDCameraNode> kHMDCameraNodeParameters[] = {
        {&HMDCameraNode::m_resolutionScaling, "Resolution Scaling", "1"},
        {&HMDCameraNode::m_dynamicMinScale, "Dynamic Min Scale", "0.5"},
        {&HMDCameraNode::m_dynamicMaxScale, "Dynamic Max Scale", "1.0"},
};
constexpr const auto& ParametersOf(const HMDCameraNode*) { return kHMDCameraNodeParameters; }

} // namespace Tessarine::Fwd
