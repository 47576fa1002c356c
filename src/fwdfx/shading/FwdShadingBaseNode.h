#pragma once
// The base of the shading-node types: the settings every shading node shares
// (group "Shading Node Attributes": the coordinate it reads, the output
// channel, blend mode and shader stage of its statement and its blend
// amount), pushed into the run-time shading node it embeds; its transform
// places the node's pattern. Every push marks the node's code for
// regeneration.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"

namespace Tessarine::Fwd {
class ShadingBaseNode;
}

namespace Tessarine::FwdFX {

class FwdShadingBaseNode : public FwdBaseNode {
public:
    static constexpr const char* kGroup = "Shading Node Attributes";

    // pixelStageOnly: the "Shader Pass" list offers the pixel stage alone.
    FwdShadingBaseNode(const char* displayName, Fwd::ShadingBaseNode& node, bool pixelStageOnly);
    // The same for a type whose run-time node is built after this base
    // (ShadingTypeOf): DeclareShadingRows takes the bound node.
    FwdShadingBaseNode(const char* displayName, bool pixelStageOnly);
    ~FwdShadingBaseNode() override;

    // The shared rows, declared on the run-time node bound to the type.
    void DeclareShadingRows();

    void ApplyProperties(FXBase::RuntimeNode* target) override;

protected:
    // The type's own settings into the target (the base's rows applied),
    // before the code is marked dirty.
    virtual void ApplyShadingProperties(Fwd::ShadingBaseNode& /*target*/) {}

    Fwd::ShadingBaseNode* m_shadingNode = nullptr;

private:
    // The shared rows on the given node (not built yet when the old
    // constructor passes it: taken as it is, not asked its class).
    void AddShadingRows(Fwd::ShadingBaseNode* node);

    bool m_pixelStageOnly = false;
};

// A shading-node type declared by its tables (see NodeTypeOf): the shared
// rows come first, on the embedded run-time node; the new node takes the
// type's name. kPixelStageOnly: the "Shader Pass" list offers the pixel
// stage alone.
template <class Self, class Runtime, class Owned = FXBase::NoOwner>
class ShadingTypeOf : public NodeTypeOf<Self, FwdShadingBaseNode, Runtime, Owned> {
    using Type = NodeTypeOf<Self, FwdShadingBaseNode, Runtime, Owned>;

public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    ShadingTypeOf() : Type(PixelStageOnly()) {}

    static void DeclareFirst(FwdShadingBaseNode& type, Owned&) { type.DeclareShadingRows(); }

    Runtime& GetShadingNode() { return this->m_node; }

private:
    static constexpr bool PixelStageOnly()
    {
        if constexpr (requires { Self::kPixelStageOnly; }) return Self::kPixelStageOnly;
        else return false;
    }
};

} // namespace Tessarine::FwdFX
