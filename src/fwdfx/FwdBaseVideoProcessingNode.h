#pragma once
// The base of the post effects (which process a render layer's image) and
// of the video-processing node types (which build GPU image graphs from
// video sources). Video nodes have the two viewport preview switches, of
// which at most one is on; post effects have the blend with which they are
// mixed back into the image and, with the channel flag, the colour
// channels they may change.

#include "fwdfx/FwdBaseModifier.h"

namespace Tessarine::FwdFX {

class FwdBaseVideoProcessingNode : public FwdBaseModifier {
public:
    FwdBaseVideoProcessingNode(const char* displayName, bool video, bool blend, bool channels);
    ~FwdBaseVideoProcessingNode() override;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    // 1 red, 2 green, 4 blue, 8 alpha: the channels the effect may change.
    uint32_t GetChannelMask() const;

protected:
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
