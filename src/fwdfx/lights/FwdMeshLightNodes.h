#pragma once
// "Area Lights From Polygons" and "Point Lights From Vertices": the
// document side of the mesh lights. The settings go into the embedded
// run-time light (or the light the type is applied to), the animatable
// ones bound to its envelopes; the geometry comes through the run-time
// node's source input.

#include "fwd/lights/MeshLightNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMeshLightNodeType : public FwdBaseModifier {
public:
    ~FwdMeshLightNodeType() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return m_typeName; }

protected:
    FwdMeshLightNodeType(const char* typeName, Fwd::MeshLightNode& light, bool area);

private:
    const char* m_typeName;
    Fwd::MeshLightNode& m_light;
    const bool m_area;
    int32_t m_doubleSided = 1;
    FXBase::Resource* m_iesProfile = nullptr;
    FXBase::Resource* m_shader = nullptr;
};

// The embedded run-time light, made before the document side that binds
// it and gone after it.
template <class Light> struct EmbeddedMeshLight {
    Light m_node;
};

class FwdMeshAreaLight : private EmbeddedMeshLight<Fwd::MeshAreaLightNode>, public FwdMeshLightNodeType {
public:
    FwdMeshAreaLight();
    Fwd::MeshAreaLightNode& GetLight() { return m_node; }
};

class FwdMeshPointLight : private EmbeddedMeshLight<Fwd::MeshPointLightNode>, public FwdMeshLightNodeType {
public:
    FwdMeshPointLight();
    Fwd::MeshPointLightNode& GetLight() { return m_node; }
};

} // namespace Tessarine::FwdFX
