#pragma once
// The meshing node types that put a shape into a procedural meshing tree:
// "3D Primitive" (an analytic shape), "3D Object" (an object of the scene as
// a distance volume), "Image" (a picture as a height field), "Null" (a group
// combining its children in its own frame), "Editable Code" (a shape written
// as shader code) and "Level Set (Field)" (the volume of a field node),
// declared by their catalogue rows and rows (MeshingTypeOf). The primitive,
// object and editable types carry the shared CSG property set; the others
// declare CSG rows of their own.

#include "fwd/meshingbase/MeshingDummyNode.h"
#include "fwd/meshing/MeshingFieldNode.h"
#include "fwd/meshing/MeshingHeightMapNode.h"
#include "fwd/meshing/MeshingNoiseNodes.h"
#include "fwd/meshing/MeshingObjectNode.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

inline constexpr const char* kMeshingGeneratorGroup = "Attributes";
inline constexpr int32_t kMeshingGeneratorCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
inline constexpr int32_t kMeshingGeneratorColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;

// A document-side class for answers of its own.
class FwdMeshingPrimitiveNode
    : public MeshingTypeOf<FwdMeshingPrimitiveNode, FwdBaseNode, Fwd::MeshingPrimitiveNode> {
public:
    using N = Fwd::MeshingPrimitiveNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "A09C00B7-A12F-46a4-8DD6-E14C74197E7B";
    static constexpr const char* kTypeName = "Meshing Primitive";
    static constexpr bool kCsgSet = true;
    static constexpr PropertyChoice kShapes[] = {
            {0, "Box"}, {1, "Cylinder"}, {2, "Sphere"}, {3, "Plane"}, {4, "Cone"}, {5, "Pyramid"}, {6, "Torus"},
    };
    // The type, then the twelve sizes, each shown for the shape
    // kSizeShapes names, then the fill.
    static constexpr size_t kFirstSize = 1;
    static constexpr Row kRows[] = {
            Row{kMeshingGeneratorGroup, "Primitive Type", "2"}.Copies(&N::m_primitiveType).NumberedChoices(kShapes),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_sphereRadius),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_cylinderRadius),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_cylinderHeight),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_coneBaseRadius),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_boxSizeX),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_boxSizeY),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_boxSizeZ),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_boxBevelRadius),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_pyramidSizeX),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_pyramidSizeZ),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_torusInnerRadius),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_torusOuterRadius),
            Row{kMeshingGeneratorGroup, "Fill Mode", "0"}.Copies(&N::m_fillMode).NumberedChoices(kMeshingFillModes),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingPrimitiveNodeParameters, &N::m_shellThickness),
    };
    static constexpr int32_t kSizeShapes[] = {
            N::kSphere, N::kCylinder, N::kCylinder, N::kCone,    N::kBox,   N::kBox,
            N::kBox,    N::kBox,      N::kPyramid,  N::kPyramid, N::kTorus, N::kTorus,
    };

    // Also whether a size property is shown: only for the chosen shape.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

struct MeshingObjectValues {
    int32_t m_sdfWidth = 128;
    int32_t m_sdfHeight = 128;
    int32_t m_sdfDepth = 128;
    FXBase::Resource* m_sdfShader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMeshingObjectNode
    : public MeshingTypeOf<FwdMeshingObjectNode, FwdBaseModifier, Fwd::MeshingObjectNode, MeshingObjectValues> {
public:
    using N = Fwd::MeshingObjectNode;
    using V = MeshingObjectValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "A6EBD926-61A7-4554-BD8E-C0AEA2451B96";
    static constexpr const char* kTypeName = "Meshing Object";
    static constexpr bool kCsgSet = true;
    static constexpr const char* kSdfNames[3] = {"SDF Width", "SDF Height", "SDF Depth"};
    static constexpr Row kRows[] = {
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingObjectNodeParameters, &N::m_distanceOffset),
            Row{kMeshingGeneratorGroup, "Fill Mode", "0"}.Copies(&N::m_fillMode).NumberedChoices(kMeshingFillModes),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingObjectNodeParameters, &N::m_shellThickness),
            Row{kMeshingGeneratorGroup, kSdfNames[0], "128"}.Keeps(&V::m_sdfWidth).NumberedChoices(kMeshingGridSizes),
            Row{kMeshingGeneratorGroup, kSdfNames[1], "128"}.Keeps(&V::m_sdfHeight).NumberedChoices(kMeshingGridSizes),
            Row{kMeshingGeneratorGroup, kSdfNames[2], "128"}.Keeps(&V::m_sdfDepth).NumberedChoices(kMeshingGridSizes),
            Row{kMeshingGeneratorGroup, "Animate SDF", "0"}.Copies(&N::m_animateSdf).Widget(kMeshingGeneratorCheckBox),
            Row{kMeshingGeneratorGroup, "Generate Colours", "0"}
                    .Copies(&N::m_generateColours)
                    .Widget(kMeshingGeneratorCheckBox),
            Row{kMeshingGeneratorGroup, "Generate UVs", "0"}.Copies(&N::m_generateUvs).Widget(kMeshingGeneratorCheckBox),
            Row{kMeshingGeneratorGroup, "SDF Shader", "0"}.Keeps(&V::m_sdfShader).Accepts(kShaderResourceTypes),
    };

    // The distance volume's sides, brought within the meshing limits, and
    // the shader in use.
    void ApplyOwn(N& node);
    // The "SDF Shader" resource; the run-time object node builds its
    // volumes with its shared effect and has no slot for another.
    FXBase::Resource* GetSdfShaderResource() const { return m_sdfShader; }
};

struct MeshingHeightmapValues {
    FXBase::Resource* m_texture = nullptr;
    FXBase::Resource* m_colourTexture = nullptr;
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A document-side class for values it keeps itself, an update step of its own,
// an apply step of its own.
class FwdMeshingHeightmapNode
    : public MeshingTypeOf<FwdMeshingHeightmapNode, FwdBaseNode, Fwd::MeshingHeightMapNode, MeshingHeightmapValues> {
public:
    using N = Fwd::MeshingHeightMapNode;
    using V = MeshingHeightmapValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "185BB1C1-7426-4e20-A64B-8FABEDF55E3F";
    static constexpr const char* kTypeName = "Meshing Image";
    static constexpr PropertyChoice kWraps[] = {{0, "Repeat"}, {1, "Clamp"}};
    // The height map combines by a mode and weight of its own, not the base's.
    static constexpr Row kRows[] = {
            Row{kMeshingGeneratorGroup, "Texture", "0"}.Keeps(&V::m_texture).Accepts(kMeshingImageResourceTypes),
            Row{kMeshingGeneratorGroup, "Colour Texture", "0"}
                    .Keeps(&V::m_colourTexture)
                    .Accepts(kMeshingImageResourceTypes),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingHeightMapNodeParameters, &N::m_heightScale),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingHeightMapNodeParameters, &N::m_distanceOffset),
            Row{kMeshingGeneratorGroup, "Wrap Mode U", "0"}.Copies(&N::m_clampU).NumberedChoices(kWraps),
            Row{kMeshingGeneratorGroup, "Wrap Mode V", "0"}.Copies(&N::m_clampV).NumberedChoices(kWraps),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingHeightMapNodeParameters, &N::m_power),
            Row{kMeshingGeneratorGroup, "CSG Mode", "1"}.Copies(&N::m_heightMapCsgMode).NumberedChoices(kMeshingCsgModes),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingHeightMapNodeParameters, &N::m_heightMapBlendWeight),
            Row{kMeshingGeneratorGroup, "Material Colour", "1,1,1,1"}
                    .Keeps(&V::m_materialColour)
                    .Widget(kMeshingGeneratorColourWidget),
    };

    // The two pictures' textures (none without a loaded image).
    void ApplyOwn(N& node);
    // The base's update, then the material colour into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
};

using FwdMeshingDummyNode = DeclaredNodeType<Fwd::MeshingDummyNodeType, MeshingNodeTypeOf>;

// A document-side class for an apply step of its own.
class FwdMeshingEditableNode
    : public MeshingTypeOf<FwdMeshingEditableNode, FwdBaseNode, Fwd::MeshingEditableNode> {
public:
    using N = Fwd::MeshingEditableNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "4662B69B-53AB-4b92-A76E-CDC774997D4F";
    static constexpr const char* kTypeName = "Meshing Editable";
    static constexpr bool kCsgSet = true;
    // The code is the first row's text, copied on apply.
    static constexpr size_t kCodeRow = 0;
    static constexpr Row kRows[] = {
            Row{kMeshingGeneratorGroup, "Code", ""}.Kind(FXBase::kRowText),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingEditableNodeParameters, &N::m_param0),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingEditableNodeParameters, &N::m_param1),
            Row::Of(kMeshingGeneratorGroup, Fwd::kMeshingEditableNodeParameters, &N::m_param2),
    };

    void ApplyOwn(N& node) { node.m_code = RowText(kCodeRow); }
};

struct MeshingFieldValues {
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A document-side class for values it keeps itself, an update step of its own,
// an apply step of its own.
class FwdMeshingFieldNode
    : public MeshingTypeOf<FwdMeshingFieldNode, FwdBaseModifier, Fwd::MeshingFieldNode, MeshingFieldValues> {
public:
    using N = Fwd::MeshingFieldNode;
    using V = MeshingFieldValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "58B78939-1E36-4D51-B047-63525C6DDB1B";
    static constexpr const char* kTypeName = "Procedural Field";
    static constexpr auto kCsgRows =
            MeshingCsgPairRows<N, V>(kMeshingGeneratorGroup, kMeshingCsgModesButSmoothSubtract.m_choices);
    // The custom code is the last row's text, copied on apply.
    static constexpr size_t kCodeRow = 3;
    static constexpr Row kRows[] = {
            kCsgRows[0],
            kCsgRows[1],
            Row{kMeshingGeneratorGroup, "Material Colour", "1,1,1,1"}
                    .Keeps(&V::m_materialColour)
                    .Widget(kMeshingGeneratorColourWidget),
            Row{kMeshingGeneratorGroup, "Custom CSG Code", ""}.Kind(FXBase::kRowText),
    };

    void ApplyOwn(N& node) { node.m_customCsgCode = RowText(kCodeRow); }
    // The base's update, then the material colour into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
};

} // namespace Tessarine::FwdFX
