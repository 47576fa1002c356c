#pragma once
// The base of the node types that generate images procedurally: a
// transform (from FwdBaseNode) plus the output size, the colour and blend
// the image is rendered with, a switch that renders it only once, and the
// viewport previews. Documents that kept the "Rendering" properties under
// "Attributes" still load them.

#include "fwdfx/FwdBaseNode.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
struct NodeAction;
}

namespace Tessarine::FwdFX {

class FwdBaseGeneratorNode : public FwdBaseNode {
public:
    explicit FwdBaseGeneratorNode(const char* displayName);
    ~FwdBaseGeneratorNode() override;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The preview rules of the video nodes: one preview on the node, one
    // previewing node in the layer.
    int OnPropertyChanged(FXBase::Property* property) override;
    // "Export Image Sequence".
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    // Writes the generated image over the node's time bar as numbered
    // files. The run-time generator family is not in the renderer yet, so
    // no node has an image to export: it does nothing.
    void ExportImageSequence(void* ownerWindow);

protected:
    int32_t m_preview = 0;
    int32_t m_previewAlpha = 0;
    int32_t m_width = 256;
    int32_t m_height = 256;
    float m_active = 1.0f;
    int32_t m_updateTimeMode = 0;
    int32_t m_staticImage = 0;
    float m_colour[4] = {1, 1, 1, 1};
    float m_blendAmount = 1.0f;
    int32_t m_blendMode = 1;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
