#pragma once
// "Baked Meshing": plays a baked meshing animation (".mba", a "Meshing
// Animation" resource) through its embedded run-time node, drawn with the
// chosen shader resource or the run-time node's class effect. No modelling
// tree and no generated shader.

#include "fwd/meshing/BakedSurfaceNetNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdBakedSurfaceNetNode : public MeshingNodeType<FwdBaseNode, Fwd::BakedSurfaceNetNode> {
public:
    FwdBakedSurfaceNetNode();

    // Base values; then the shader and the animation's data (none when no
    // resource is chosen or its file did not load) into the run-time node.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Baked Meshing"; }

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_animation = nullptr;
};

} // namespace Tessarine::FwdFX
