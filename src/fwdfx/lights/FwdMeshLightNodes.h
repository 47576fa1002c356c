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
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return m_typeName; }

protected:
    FwdMeshLightNodeType(const char* typeName, Fwd::MeshLightNode& light, bool area);

private:
    const char* m_typeName;
    Fwd::MeshLightNode& m_light;
    const bool m_area;
    float m_colour[4] = {1, 1, 1, 1};
    float m_brightness = 1.0f;
    float m_scatteringIntensity = 0.0f;
    int32_t m_falloffMode = 0;
    float m_innerAttenuationDistance = 2.0f;
    float m_attenuationDistance = 10.0f;
    float m_falloffPower = 1.0f;
    int32_t m_doubleSided = 1;
    int32_t m_showLightCone = 1;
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
