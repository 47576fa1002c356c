#pragma once
// The base of the deformer node types that move the vertices of a 3D
// object: a transform of its own (from FwdBaseNode) positioning the
// deformation, plus what every deformer shares: strength ("Blend Amount"),
// when it runs relative to subdivision, the weight map that limits it, the
// space it works in, a shader, and (with the falloff flag) a falloff.

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/effect/PropertyRows.h"

#include <vector>

namespace Tessarine::FXBase {
class Resource;
struct PropertyListEntry;
}

namespace Tessarine::Fwd {
class BaseObjectDeformerNode;
}

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::FwdFX {

using Fwd::kDisplacementDirections;
// The resources a deformer's image can be: a picture or a screen capture.
inline constexpr const char* kDeformerImageTypes[] = {"D0A4CD06-9DB6-4a28-BF94-810233742698",
                                                      "EC3727C4-3318-4a9d-81E5-BE1D25BC4259", nullptr};

class FwdBaseObjectDeformerNode : public FwdBaseNode {
public:
    FwdBaseObjectDeformerNode(const char* displayName, bool hasFalloff);
    ~FwdBaseObjectDeformerNode() override;

    // The transform, then the shared settings and envelopes into the given
    // run-time node when it is a deformer, else into GetDeformerNode's.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The embedded run-time deformer of the derived type (none here).
    virtual Fwd::BaseObjectDeformerNode* GetDeformerNode() { return nullptr; }
    bool HasFalloff() const { return m_hasFalloff; }
    // "<None>" (0), then the weight maps (from 1) of the current layer of
    // the object that links the deformer as an input.
    std::vector<FXBase::PropertyListEntry> GetWeightMapEntries();

    // The 2D texture of a resource of the two image kinds (a picture or a
    // screen capture), null for anything else or while it has none.
    static D3D11::Texture* ImageTextureOf(FXBase::Resource* resource);

protected:
    FXBase::Resource* m_shader = nullptr;

private:
    bool m_hasFalloff;
    FXBase::PropertyRowsOf<Fwd::BaseObjectDeformerNode, FwdBaseObjectDeformerNode>* m_rows = nullptr;
    // The falloff's, where the type has one.
    FXBase::PropertyRowsOf<Fwd::BaseObjectDeformerNode, FwdBaseObjectDeformerNode>* m_falloffRows = nullptr;
};

// "<None>" (0), then the weight maps (from 1) of the current layer of the
// first object in the deformer's layer (depth first through sub-nodes) that
// links the deformer as an input.
std::vector<FXBase::PropertyListEntry> LinkedObjectWeightMapEntries(const FXBase::Node& deformer);

// A deformer node type declared by its tables (see NodeTypeOf), with a
// falloff. The document's "Shader" replaces the class effect of the
// run-time deformer the values go to.
template <class Self, class Runtime, class Owned = FXBase::NoOwner>
class DeformerTypeOf : public NodeTypeOf<Self, FwdBaseObjectDeformerNode, Runtime, Owned> {
public:
    DeformerTypeOf() : NodeTypeOf<Self, FwdBaseObjectDeformerNode, Runtime, Owned>(true) {}

    Runtime* GetDeformerNode() override { return &this->m_node; }
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBaseObjectDeformerNode::ApplyProperties(target);
        Runtime& node = FXBase::ApplyTargetOf<Runtime>(target, this->m_node, this->ApplyTypeId());
        node.SetEffect(ShaderResource::GetShaderOf(this->m_shader));
    }
};

} // namespace Tessarine::FwdFX
