#pragma once
// The constructive-solid-geometry properties that the object, primitive,
// fractal, editable and cellular meshing types share instead of registering
// their own: how the node combines with the shape before it ("CSG Mode",
// "CSG Blend Weight", "Custom CSG Code"), whether it paints the surface
// ("Affect Colour", "Material Colour") and whether its time bar guards it
// ("Always Enabled (No Time Bars)"). The owner embeds the set, registers it
// after its own properties, asks it first when describing a property, and
// lets it push its values into the run-time meshing node.

#include "fxbase/effect/PropertyRows.h"

#include <string>

namespace Tessarine::Fwd {
class MeshingBaseNode;
}

namespace Tessarine::FwdFX {

class MeshingCsgProperties {
public:
    MeshingCsgProperties() = default;
    MeshingCsgProperties(const MeshingCsgProperties&) = delete;
    MeshingCsgProperties& operator=(const MeshingCsgProperties&) = delete;

    // Keeps the owner and declares the six properties as rows in its
    // "Attributes".
    void AddProperties(FXBase::Effect* owner);
    // Whether a property is in use; false for anything else (the rows
    // answer widgets and the mode list).
    bool DescribeProperty(FXBase::PropertyRequest& request) const;
    // Binds the blend weight to the target's envelope and copies mode,
    // code, colour and flags into it. A null target means the owner's
    // run-time node; a target that is not a meshing node is left alone.
    void ApplyToNode(Scenegraph::BaseNode* target) const;

    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

private:
    // The current value of one of the owner's number properties (0 when missing).
    float CurrentValue(const char* name) const;
    const std::string& CustomCode() const;

    FXBase::Effect* m_owner = nullptr;
    FXBase::PropertyRowsOf<Fwd::MeshingBaseNode, MeshingCsgProperties>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
