#pragma once
// The constructive-solid-geometry properties that the object, primitive,
// fractal, editable and cellular meshing types share instead of registering
// their own: how the node combines with the shape before it ("CSG Mode",
// "CSG Blend Weight", "Custom CSG Code"), whether it paints the surface
// ("Affect Colour", "Material Colour") and whether its time bar guards it
// ("Always Enabled (No Time Bars)"). The owner embeds the set, registers it
// after its own properties, asks it first when describing a property, and
// lets it push its values into the run-time meshing node.

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {
class Effect;
class PropertyRequest;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::FwdFX {

class MeshingCsgProperties {
public:
    MeshingCsgProperties() = default;
    MeshingCsgProperties(const MeshingCsgProperties&) = delete;
    MeshingCsgProperties& operator=(const MeshingCsgProperties&) = delete;

    // Keeps the owner and registers the six properties in its "Attributes".
    void AddProperties(FXBase::Effect* owner);
    // Widget kinds, the "CSG Mode" list and whether a property is in use;
    // false for anything else.
    bool DescribeProperty(FXBase::PropertyRequest& request) const;
    // Binds "CSG Blend Weight" to the target's envelope and copies mode,
    // code, colour and flags into it. A null target means the owner's
    // run-time node; a target that is not a meshing node is left alone.
    void ApplyToNode(Scenegraph::BaseNode* target) const;

    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_csgMode = 1;
    float m_blendWeight = 1.0f;
    std::string m_customCode;
    int32_t m_affectColour = 0;
    int32_t m_alwaysEnabled = 0;

private:
    // The current value of one of the owner's number properties (0 when missing).
    float CurrentValue(const char* name) const;

    FXBase::Effect* m_owner = nullptr;
};

} // namespace Tessarine::FwdFX
