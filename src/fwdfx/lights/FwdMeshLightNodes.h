#pragma once
// "Area Lights From Polygons" and "Point Lights From Vertices": the
// document side of the mesh lights. The settings go into the embedded
// run-time light (or the light the type is applied to), the animatable
// ones bound to its envelopes; the geometry comes through the run-time
// node's source input. Each type is declared by its catalogue row and
// rows (LightSourceTypeOf); the light's kind, its IES profile and its
// generator effect are set by the shared own step.

#include "fwd/lights/MeshLightNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/lights/LightingTypeOf.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the own step reads beyond the rows.
struct MeshLightValues {
    int32_t m_doubleSided = 1;
    FXBase::Resource* m_iesProfile = nullptr;
    FXBase::Resource* m_shader = nullptr;
};

// The own step of both types: the kind (area: one-sided unless "Double
// Sided"), the physically based model, the IES profile and the generator
// effect written into the light.
void ApplyMeshLightValues(Scenegraph::LightNode& light, const MeshLightValues& values, bool area);

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMeshAreaLight : public LightSourceTypeOf<FwdMeshAreaLight, Fwd::MeshAreaLightNode, MeshLightValues> {
public:
    static constexpr const char* kClassId = "18DF1FF0-AE4B-4918-86B7-5A5185CF6071";
    static const Row kRows[];

    FwdMeshAreaLight();
    void ApplyOwn(Scenegraph::LightNode& light) { ApplyMeshLightValues(light, *this, true); }
    Fwd::MeshAreaLightNode& GetLight() { return m_node; }
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMeshPointLight : public LightSourceTypeOf<FwdMeshPointLight, Fwd::MeshPointLightNode, MeshLightValues> {
public:
    static constexpr const char* kClassId = "8008B43F-2C40-403D-A6DE-A02933246A8A";
    static const Row kRows[];

    FwdMeshPointLight();
    void ApplyOwn(Scenegraph::LightNode& light) { ApplyMeshLightValues(light, *this, false); }
    Fwd::MeshPointLightNode& GetLight() { return m_node; }
};

} // namespace Tessarine::FwdFX
