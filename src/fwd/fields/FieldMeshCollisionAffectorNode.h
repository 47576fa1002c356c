#pragma once
// 3D object collision affector of fields and flow fields: the obstacle is
// the signed distance volume of the first object instance linked to
// "Object", built anew every call over the affector's cube from -1 to +1
// (the affector's world matrix places the volume). The collision rule is
// the primitive collision affector's: untouched outside, reflected and
// scaled by "Collision Velocity" in a shell one cell deep, stopped deeper
// inside. Nothing happens without a linked object or instance.

#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Fwd {

class BaseShader;
class BoundingBoxDrawer;
class SDFMeshGenerator;

class FieldMeshCollisionAffectorNode
    : public Scenegraph::WithParameters<FieldMeshCollisionAffectorNode, FieldAffectorNode> {
public:
    FieldMeshCollisionAffectorNode();
    ~FieldMeshCollisionAffectorNode() override;

    // "Object", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The cube the distance volume covers.
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;
    void Apply3D(RenderContext* context, D3D11::VolumeTexture** density, D3D11::VolumeTexture** velocity,
                 int32_t levelSet) override;

    // The object's signed distance volume of that size over the affector's
    // cube (borrowed from the cache; the caller gives it back), bound as
    // SDFVOXELBUFFER; null when there is no effect, object or instance, or
    // the generator fails.
    D3D11::VolumeTexture* BuildCollisionVolume(RenderContext* context, uint32_t width, uint32_t height, uint32_t depth);

    ObjectNodeInput m_object{"Object", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_collisionVelocity;
    int32_t m_invertShape = 0;
    // The document's "Shader" or null; the class effect is taken when null.
    BaseShader* m_shaderInUse = nullptr;

private:
    BaseShader* TakeEffect();
    void BindDistanceVolume(D3D11::VolumeTexture* volume);

    BaseShader* m_classEffect = nullptr;                // one reference on the shared one
    std::unique_ptr<SDFMeshGenerator> m_sdfGenerator;   // made on first use
    std::unique_ptr<BoundingBoxDrawer> m_outlineDrawer; // made on first use
};

using FieldMeshCollisionAffectorParameter = Scenegraph::Parameter<FieldMeshCollisionAffectorNode>;
inline constexpr FieldMeshCollisionAffectorParameter kFieldMeshCollisionAffectorParameters[] = {
        {&FieldMeshCollisionAffectorNode::m_collisionVelocity, "Collision Velocity", "1"},
};
constexpr const auto& ParametersOf(const FieldMeshCollisionAffectorNode*)
{
    return kFieldMeshCollisionAffectorParameters;
}

struct FieldMeshCollisionAffectorNodeType : Scenegraph::NodeTypeDeclaration<FieldMeshCollisionAffectorNode> {
    using N = FieldMeshCollisionAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"3AD1FE98-06F6-4828-B4F0-3C8361039657",
                                                            "3D Object Collision Affector",
                                                            "3D Object Collision Affector",
                                                            "Fields::Affectors",
                                                            0x7733AA,
                                                            "FwdFieldMeshCollisionAffectorNode"};
    static constexpr const char* kTypeName = "Field 3D Object Collision Affector";
    static constexpr Row kFieldRows[] = {
            Row::Of("Attributes", kFieldMeshCollisionAffectorParameters, &N::m_collisionVelocity),
            Row{"Attributes", "Invert Shape", "0"}
                    .Copies(&N::m_invertShape)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            FieldShaderRow<N>("Attributes"),
    };
};

} // namespace Tessarine::Fwd
