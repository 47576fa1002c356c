#pragma once
// A node whose whole content is one material: the group "Material" with the
// full material vocabulary, pushed into the material parameters of its
// run-time material node so that geometry nodes linked to it draw with it.
// The engine's node-type table creates concrete subclasses, which embed the
// run-time material node and answer GetMaterialNode.

#include "fxbase/effect/Effect.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {

class MaterialNode : public Effect {
public:
    static constexpr int32_t kNodeShape = 13;

    MaterialNode();

    virtual const char* GetTypeName() const { return "Material"; }
    // The run-time material's parameters, or null while there is none.
    virtual MaterialTarget* GetMaterialNode() = 0;

    void ApplyProperties(RuntimeNode* node) override;
    int OnPropertyChanged(Property* property) override;
    bool DescribeProperty(PropertyRequest& request) override;

    MaterialPropertyGroup& GetMaterial() { return m_material; }

protected:
    MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FXBase
