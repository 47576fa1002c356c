#pragma once
// The run-time side of "Multiplex Sources": a video chain source that picks
// one of its linked image-producing nodes by "Source Index" (its integer
// part, at least 0) and starts the chain from a copy of its image and of
// its second image. An index without an image gives a 4 x 4 target
// cleared to 0.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "fwd/video/VideoSourceChain.h"
#include "scenegraph/Envelope.h"

namespace Tessarine::Fwd {

class VideoMultiplexSourceNode;
using VideoMultiplexProcessingJob = VideoSourceJob<VideoMultiplexSourceNode>;

class VideoMultiplexSourceNode : public Scenegraph::WithParameters<VideoMultiplexSourceNode, VideoChainSource> {
public:
    static constexpr uint32_t kPrime = 2137;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    // The side of the cleared target shown without an image.
    static constexpr uint32_t kEmptySide = 4;

    VideoMultiplexSourceNode();
    ~VideoMultiplexSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The link a "Source Index" selects: its integer part, at least 0.
    static uint32_t SelectLink(float sourceIndex);
    void UpdateSource(RenderContext* context, RenderManager* manager) override;

    ImageNodeInput m_sources{"Sources", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_sourceIndex;

private:
    // A copy of the texture into a target of its size and format, or null.
    D3D11::RenderTarget* CopyOf(D3D11::Texture* texture, RenderContext* context);

    VideoMultiplexProcessingJob* m_job = nullptr; // one reference
};

inline constexpr Scenegraph::Parameter<VideoMultiplexSourceNode> kVideoMultiplexSourceNodeParameters[] = {
        {&VideoMultiplexSourceNode::m_sourceIndex, "Source Index"},
};
constexpr const auto& ParametersOf(const VideoMultiplexSourceNode*) { return kVideoMultiplexSourceNodeParameters; }

struct VideoMultiplexSourceNodeType : Scenegraph::NodeTypeDeclaration<VideoMultiplexSourceNode> {
    using N = VideoMultiplexSourceNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"F5A17A57-0309-40B6-B09B-276660F2B7F3",
                                                            "Multiplex Sources",
                                                            "Multiplex Sources",
                                                            "Video Processing::Input Output",
                                                            0xD5CA97,
                                                            "FwdVideoMultiplexSourceNode"};
    // The class's older names, not its row's.
    static constexpr const char* kTypeName = "Video Multiplex Sources";
    static constexpr const char* kNodeName = "Video Multiplex Source";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoMultiplexSourceNodeParameters, &N::m_sourceIndex),
    };
};

} // namespace Tessarine::Fwd
