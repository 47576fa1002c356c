#pragma once
// The base of the post effects (which process a render layer's image) and
// of the video-processing node types (which build GPU image graphs from
// video sources). Video nodes have the two viewport preview switches, of
// which at most one is on; post effects have the blend with which they are
// mixed back into the image and, with the channel flag, the colour
// channels they may change.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>

namespace Tessarine::Fwd {
class BasePostProcessNode;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::FwdFX {

class FwdBaseVideoProcessingNode : public FwdBaseModifier {
public:
    FwdBaseVideoProcessingNode(const char* displayName, bool video, bool blend, bool channels);
    ~FwdBaseVideoProcessingNode() override;

    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // " <width> x <height>" of the run-time node's last output, when it has one.
    std::string GetDescription() const override;
    bool AcceptsInputType(uint32_t runtimeTypeId) const override;
    // Asks the run-time node for a thumbnail: false unless it is an active
    // video-processing node.
    bool RequestThumbnail();
    // Draws the run-time node's output into the rectangle (left, top,
    // right, bottom; pixels of the bound target) over a dark fill.
    bool DrawThumbnail(const int32_t rect[4]);
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    // What other image-producing node types share. Inputs accepted from
    // generators, post effects, video nodes, plain nodes and modifiers.
    static bool AcceptsVideoInput(uint32_t runtimeTypeId);
    static bool RequestVideoThumbnail(Scenegraph::BaseNode* node);
    static bool DrawVideoThumbnail(Scenegraph::BaseNode* node, const int32_t rect[4]);
    // The preview rules after a change of one of the node's two previews:
    // the other preview of the node goes off when this one came on, and
    // both previews of every other video or generator node of its layer go
    // off, so at most one node of a layer previews.
    static void KeepOnePreview(FXBase::Node& node, FXBase::Property* property);

    // 1 red, 2 green, 4 blue, 8 alpha: the channels the effect may change.
    uint32_t GetChannelMask() const;
    // The blend of a run-time post effect: "Blend Amount" bound to its
    // envelope, both blend modes and the channel mask copied (the members'
    // values whether or not the node registered their properties).
    void ApplyBlendSettings(Fwd::BasePostProcessNode& node);

protected:
    // The run-time node a video type's values go to: the given one when it
    // is a video node of the type's own class, else the embedded one.
    template <class Runtime> static Runtime& VideoTarget(FXBase::RuntimeNode* target, Runtime& own)
    {
        return FXBase::ApplyTargetOf<Runtime>(target, own, kVideoProcessingTypeId);
    }
    static const uint32_t kVideoProcessingTypeId;

    int32_t m_preview = 0;
    int32_t m_previewAlpha = 0;
    float m_blendAmount = 1.0f;
    bool m_blend;
    bool m_channels;
    int32_t m_blendModeRgb = 1;
    int32_t m_blendModeAlpha = 1;
    int32_t m_red = 1;
    int32_t m_green = 1;
    int32_t m_blue = 1;
    int32_t m_alpha = 0;
};

} // namespace Tessarine::FwdFX
