#pragma once
// What the node types of the source cloners share ("Clone To Mesh", "Clone
// To Particles", "Clone To Spline", "Clone To Transform Array"): the
// "Node Spawn Mode", "Colour Clones" and "Shader" properties, their
// answers, and pushing them into the run-time cloner. Each type registers
// its properties in its own order and names its own defaults.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::Fwd {
class SourceClonerNode;
}

namespace Tessarine::FwdFX {

class FwdSourceCloner : public FwdBaseNode {
public:
    explicit FwdSourceCloner(const char* typeName);
    ~FwdSourceCloner() override;

protected:
    static constexpr const char* kAttributes = "Attributes";

    // Spawn mode, colour flag and the "Shader" resource's effect (none: the
    // class effect at the next render).
    void ApplyCommon(Fwd::SourceClonerNode& node) const;
    // The table's answers, then the shared ones ("Node Spawn Mode",
    // "Colour Clones", "Shader"), then the base's.
    bool DescribeWith(FXBase::PropertyRequest& request, const std::vector<PropertyAnswer>& table);
    // The current value of an integer property of "Attributes" (0 when
    // missing): the bound fields are refreshed only when properties are
    // evaluated.
    int32_t AttributeValue(const char* name);

    int32_t m_spawnMode = 1;
    int32_t m_colourClones = 0;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
