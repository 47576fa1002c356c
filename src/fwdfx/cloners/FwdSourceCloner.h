#pragma once
// What the node types of the source cloners share ("Clone To Mesh", "Clone
// To Particles", "Clone To Spline", "Clone To Transform Array"): the
// spawn-mode, colour and shader rows, and the shader's effect pushed into
// the run-time cloner. Each type lists the shared rows among its own in
// its own order and names its own defaults.

#include "fwd/cloners/SourceClonerNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdSourceCloner : public FwdBaseNode {
public:
    explicit FwdSourceCloner(const char* typeName);
    ~FwdSourceCloner() override;

protected:
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kColourClones = "Colour Clones";

    // The shared rows, for a type's table of Row.
    template <class Row>
    static constexpr Row SpawnModeRow(const char* defaultText)
    {
        return Row{kAttributes, "Node Spawn Mode", defaultText}
                .Copies(&Fwd::SourceClonerNode::m_spawnMode)
                .NumberedChoices(kSpawnModes);
    }
    template <class Row>
    static constexpr Row ColourClonesRow(const char* defaultText)
    {
        return Row{kAttributes, kColourClones, defaultText}
                .Copies(&Fwd::SourceClonerNode::m_colourClones)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX);
    }
    template <class Row>
    static constexpr Row ShaderRow()
    {
        return Row{kAttributes, "Shader", "0"}.Keeps(&FwdSourceCloner::m_shader).Accepts(kShaderResourceTypes);
    }
    // The shader resource's effect (none: the class effect at the next
    // render).
    void ApplyShader(Fwd::SourceClonerNode& node) const;
    // The current value of an integer property of "Attributes" (0 when
    // missing): the bound fields are refreshed only when properties are
    // evaluated.
    int32_t AttributeValue(const char* name);

    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
