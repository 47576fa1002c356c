#pragma once
// The base of the node types that generate images procedurally: a
// transform (from FwdBaseNode) plus the output size, the colour and blend
// the image is rendered with, a switch that renders it only once, and the
// viewport previews. Documents that kept the "Rendering" properties under
// "Attributes" still load them.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
struct NodeAction;
}

namespace Tessarine::Fwd {
class BaseGeneratorNode;
}

namespace Tessarine::FwdFX {

class FwdBaseGeneratorNode : public FwdBaseNode {
public:
    explicit FwdBaseGeneratorNode(const char* displayName);
    ~FwdBaseGeneratorNode() override;

    // Pushes the properties into the run-time generator (see the .cpp).
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The values keyframed at the frame's time reach the generator too.
    void Update(FXBase::UpdateContext& context) override;
    // Out of range or reset: the generator returns its output and starts its
    // running time again.
    void OnEvent(FXBase::Event& event) override;
    // " <width> x <height>".
    std::string GetDescription() const override;
    // Asks the run-time generator for its image: false unless it is active.
    bool RequestThumbnail();
    // Draws the generator's image into the rectangle (left, top, right,
    // bottom; pixels of the bound target) over a dark fill.
    bool DrawThumbnail(const int32_t rect[4]);
    // The preview rules of the video nodes: one preview on the node, one
    // previewing node in the layer.
    int OnPropertyChanged(FXBase::Property* property) override;
    // "Export Image Sequence".
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    // Writes the generated image over the node's time bar, 25 frames a
    // second, as numbered files (name0000.png, name0001.png, ...) in the
    // format the chosen name's extension gives; the file comes from the
    // save dialog in use. Frames without an image are skipped.
    void ExportImageSequence(void* ownerWindow);

    // The run-time node as a generator, or null.
    Fwd::BaseGeneratorNode* GetGenerator() const;

protected:
    int32_t m_width = 256;
    int32_t m_height = 256;
    int32_t m_updateTimeMode = 0;
    int32_t m_staticImage = 0;
    float m_colour[4] = {1, 1, 1, 1};
    int32_t m_blendMode = 1;
    FXBase::Resource* m_shader = nullptr;
    // The rows of the properties above, applied to the generator found.
    FXBase::PropertyRowsOf<Fwd::BaseGeneratorNode, FwdBaseGeneratorNode>* m_rows = nullptr;

private:
    // Writes the values into the generator; true when one differed.
    bool PushValues(Fwd::BaseGeneratorNode& generator) const;
};

// A generator node type declared by its tables (see NodeTypeOf).
template <class Self, class Runtime, class Owned = FXBase::NoOwner>
class GeneratorTypeOf : public NodeTypeOf<Self, FwdBaseGeneratorNode, Runtime, Owned> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    Runtime& GetGeneratorNode() { return this->m_node; }
};

} // namespace Tessarine::FwdFX
