#pragma once
// A node that stands for two materials on one surface: linked to a drawing
// node's "Material" input, it gives its first linked material as the
// surface's material and puts both materials into the render context
// before the drawing node draws. The selection of the second material per
// surface point (select image, threshold, falloff) is not part of it yet.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::TessarineResource {
class MaterialParameters;
}

namespace Tessarine::Fwd {

class RenderContext;

class MultiMaterialSelectNode : public Scenegraph::BaseNode {
public:
    static constexpr uint32_t kPrime = 1871;
    static constexpr uint32_t kTypeId = Scenegraph::BaseNode::kTypeId * kPrime;

    MultiMaterialSelectNode();
    ~MultiMaterialSelectNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The parameters of the material at link `index` of "Materials", or null.
    TessarineResource::MaterialParameters* GetMaterial(uint32_t index) const;
    // The first linked material's parameters, or null.
    TessarineResource::MaterialParameters* GetFirstMaterial() const { return GetMaterial(0); }
    // Both materials into the context's two material states; false (and
    // nothing written) unless two materials are linked.
    bool ApplyToRenderContext(RenderContext* context) const;

    // Link 0 the first material, link 1 the second; further links are not read.
    Scenegraph::NodeInput m_materials{"Materials", 1000};
};

} // namespace Tessarine::Fwd
