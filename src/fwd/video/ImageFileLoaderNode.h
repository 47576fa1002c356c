#pragma once
// The run-time side of "Image File Loader": a video chain source whose
// image is a picture file read from the disk (never from the project
// archive), named by the document or by the current item of a linked feed
// node. The file is read again when its path changes or "Force Reload"
// rises through 0.5; the chain runs every frame while a picture is loaded.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Parameter.h"
#include "fwd/video/VideoSourceChain.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <string>

namespace Tessarine::Fwd {

class ImageFileLoaderNode;
using ImageFileProcessingJob = VideoSourceJob<ImageFileLoaderNode>;

class ImageFileLoaderNode : public Scenegraph::WithParameters<ImageFileLoaderNode, VideoProcessingBaseNode> {
public:
    static constexpr uint32_t kPrime = 3511;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    ImageFileLoaderNode();
    ~ImageFileLoaderNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The path this frame reads: the linked feed's current item's image,
    // else the document's file name.
    std::string ResolvePath() const;
    // Steps 1 to 5 of a frame: (re)load when needed, then queue the chain.
    void UpdateSource(RenderManager* manager, float time);
    // The job's work: the chain from no input; both images go back.
    void RunChain(RenderContext* context);

    D3D11::Texture* GetLoadedTexture() const { return m_texture; }
    D3D11::Texture* GetPreviousTexture() const { return m_previousTexture; }
    const std::string& GetLastLoadedPath() const { return m_lastPath; }
    const std::string& GetPathBefore() const { return m_pathBefore; }

    Scenegraph::NodeInput m_filenameSource{"Filename Source Node", 1};
    std::string m_fileName;
    Scenegraph::Envelope m_forceReload;

private:
    void Load(const std::string& path);

    std::string m_lastPath;
    std::string m_pathBefore;
    D3D11::Texture* m_texture = nullptr;         // one reference
    D3D11::Texture* m_previousTexture = nullptr; // one reference
    ImageFileProcessingJob* m_job = nullptr;     // one reference
    float m_previousForceReload = 0.0f;
};

inline constexpr Scenegraph::Parameter<ImageFileLoaderNode> kImageFileLoaderNodeParameters[] = {
        {&ImageFileLoaderNode::m_forceReload, "Force Reload"},
};
constexpr const auto& ParametersOf(const ImageFileLoaderNode*) { return kImageFileLoaderNodeParameters; }

} // namespace Tessarine::Fwd
