#pragma once
// The depth-camera mesh emitter ("Kinect Mesh Emitter"): writes the surface
// of a linked Kinect mesh into a field, its silhouette in 2D and in 3D a
// density falling off with the distance from the surface. The mesh's world
// transform followed by the inverse of the emitter's places the mesh in the
// emitter's space, whose [-1, 1] box covers the whole target. In 3D a
// distance volume of the field's size (R16 float, cleared to 1000) is
// borrowed for the emit and given back. This emitter keeps no emit-once
// rule and no emission count.

#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class FieldKinectMeshEmitterNode : public Scenegraph::WithParameters<FieldKinectMeshEmitterNode, FieldEmitterNode> {
public:
    static constexpr const char* kEffectName = "FieldKinectMeshShader.fx";
    // The distance every texel starts from: nothing is near.
    static constexpr float kClearedDistance = 1000.0f;
    // Slices one instance of the distance draw covers (as the effect).
    static constexpr uint32_t kSlicesPerInstance = 8;

    FieldKinectMeshEmitterNode();
    ~FieldKinectMeshEmitterNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget** second) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** target, D3D11::VolumeTexture** second) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The last linked Kinect mesh node that holds a mesh, or null.
    Scenegraph::Node* GetSource() const;
    BaseShader* GetDefaultEffect() const { return m_defaultEffect; }

    Scenegraph::NodeInput m_kinectMesh{"Kinect Mesh", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_amount;
    Scenegraph::Envelope m_depthThickness;
    float m_colour[4] = {1, 1, 1, 1}; // kept for the document; the output is white
    int32_t m_blendMode = 1;
    // The document's "Shader", or null for the class's own effect.
    BaseShader* m_effectInUse = nullptr;

private:
    // The effect with the technique selected and the shared variables set,
    // the source found; null when either is missing.
    BaseShader* Begin(const char* technique, Scenegraph::Node*& source);
    // One point per face slot of the source, through the selected technique.
    bool DrawFaces(RenderContext* context, BaseShader* effect, Scenegraph::Node* source, uint32_t instances);

    BaseShader* m_defaultEffect = nullptr; // one reference on the class effect
    BaseGeometry* m_points = nullptr;      // owned: no streams, point list
};

using FieldKinectMeshEmitterParameter = Scenegraph::Parameter<FieldKinectMeshEmitterNode>;
inline constexpr FieldKinectMeshEmitterParameter kFieldKinectMeshEmitterParameters[] = {
        FieldKinectMeshEmitterParameter{&FieldKinectMeshEmitterNode::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
        FieldKinectMeshEmitterParameter{&FieldKinectMeshEmitterNode::m_depthThickness, "Depth Thickness", "1"}.Feeds(
                "DEPTHTHICKNESS"),
};
constexpr const auto& ParametersOf(const FieldKinectMeshEmitterNode*) { return kFieldKinectMeshEmitterParameters; }

struct FieldKinectMeshEmitterNodeType : Scenegraph::NodeTypeDeclaration<FieldKinectMeshEmitterNode> {
    using N = FieldKinectMeshEmitterNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"2336B6A2-9ED9-4B5C-8AAC-1BBC960FB069",
                                                            "Kinect Mesh Emitter",
                                                            "Field Kinect Mesh Emitter",
                                                            "Test",
                                                            0x7733AA,
                                                            "FwdFieldKinectMeshEmitterNode"};
    static constexpr bool kNamedByDescription = true;
    static constexpr auto kShaderSlot = &N::m_effectInUse;
    static constexpr Row kFieldRows[] = {
            FieldColourRow<N>("Attributes"),
            Row::Of("Attributes", kFieldKinectMeshEmitterParameters, &N::m_amount),
            Row::Of("Attributes", kFieldKinectMeshEmitterParameters, &N::m_depthThickness),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kFieldEmitterBlendModes),
            FieldShaderRow<N>("Attributes"),
    };
};

} // namespace Tessarine::Fwd
