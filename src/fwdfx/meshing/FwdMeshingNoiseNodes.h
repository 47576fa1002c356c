#pragma once
// The meshing node types that add noise or displacement to a procedural
// meshing tree: two noise shapes ("Fractal Noise", "Cellular Noise", both
// with the shared CSG property set), two noise displacements ("FBM
// Displacement", "Pyroclastic Displacement"), a shader-driven displacement
// ("Displacement") and a texture projected onto the colour ("Meshing
// Texture Map"), declared by their catalogue rows and rows (MeshingTypeOf).

#include "fwd/meshing/MeshingNoiseNodes.h"
#include "fwd/meshing/MeshingPyroclasticNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

inline constexpr const char* kMeshingNoiseGroup = "Attributes";
inline constexpr int32_t kMeshingNoiseColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
inline constexpr PropertyChoice kMeshingDisplacementApplyModes[] = {{0, "Add"}, {1, "Subtract"}, {2, "Add Signed"}};

// A document-side class for events it handles.
class FwdMeshingFractalNode : public MeshingTypeOf<FwdMeshingFractalNode, FwdBaseNode, Fwd::MeshingFractalNode> {
public:
    using N = Fwd::MeshingFractalNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "6432F04A-A860-412e-84B2-48A364B9F69F";
    static constexpr const char* kTypeName = "Procedural Fractal Noise";
    static constexpr bool kCsgSet = true;
    static constexpr PropertyChoice kFractalModes[] = {
            {0, "3D Fast Noise"}, {1, "3D Noise"}, {2, "4D Noise (Time-Evolving)"}};
    static constexpr Row kRows[] = {
            Row{kMeshingNoiseGroup, "Num Iterations", "3"}.Copies(&N::m_octaves),
            Row{kMeshingNoiseGroup, "Fractal Mode", "0"}.Copies(&N::m_noiseType).NumberedChoices(kFractalModes),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingFractalNodeParameters, &N::m_distanceOffset),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingFractalNodeParameters, &N::m_lacunarity),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingFractalNodeParameters, &N::m_gain),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingFractalNodeParameters, &N::m_animationRate),
    };

    // A reset-state event starts the noise's animation again from 0.
    void OnEvent(FXBase::Event& event) override;
};

// A document-side class for events it handles.
class FwdMeshingCellsNode : public MeshingTypeOf<FwdMeshingCellsNode, FwdBaseNode, Fwd::MeshingCellsNode> {
public:
    using N = Fwd::MeshingCellsNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "0248536C-A620-419B-9A26-A0A51101534E";
    static constexpr const char* kTypeName = "Procedural Cellular Noise";
    static constexpr bool kCsgSet = true;
    static constexpr Row kRows[] = {
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingCellsNodeParameters, &N::m_distanceOffset),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingCellsNodeParameters, &N::m_cellSize),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingCellsNodeParameters, &N::m_jitter),
    };

    // The cellular noise keeps no state that an event resets.
    void OnEvent(FXBase::Event& event) override;
};

// The octave count (its default given) and the two tint colours of a
// noise displacement ("Colour 0" then "Colour 1"), pushed by its own step,
// and the shader of the types that take one.
template <int32_t Octaves> struct MeshingDisplacementValues {
    int32_t m_octaves = Octaves;
    float m_colour0[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_colour1[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FXBase::Resource* m_shader = nullptr;

    // The octave count as pushed (0 to 16) and the tints, into the node.
    template <class Runtime> void PushTo(Runtime& node) const
    {
        node.m_octaves = std::max(0, std::min(m_octaves, 16));
        std::copy(m_colour0, m_colour0 + 4, node.m_colour0);
        std::copy(m_colour1, m_colour1 + 4, node.m_colour1);
    }
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMeshingFbmNode
    : public MeshingTypeOf<FwdMeshingFbmNode, FwdBaseNode, Fwd::MeshingFbmNode, MeshingDisplacementValues<4>> {
public:
    using N = Fwd::MeshingFbmNode;
    using V = MeshingDisplacementValues<4>;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "2C07A9F7-1695-4e0b-A8B9-075C5341AAEE";
    static constexpr const char* kTypeName = "Meshing FBM Displacement";
    static constexpr Row kRows[] = {
            Row{kMeshingNoiseGroup, "Num Octaves", "4"}.Keeps(&V::m_octaves),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingFbmNodeParameters, &N::m_noiseScale),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingFbmNodeParameters, &N::m_amplitude),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingFbmNodeParameters, &N::m_lacunarity),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingFbmNodeParameters, &N::m_gain),
            Row{kMeshingNoiseGroup, "Colour 0", "0,0,0,1"}.Keeps(&V::m_colour0).Widget(kMeshingNoiseColourWidget),
            Row{kMeshingNoiseGroup, "Colour 1", "1,1,1,1"}.Keeps(&V::m_colour1).Widget(kMeshingNoiseColourWidget),
            Row{kMeshingNoiseGroup, "Apply Mode", "0"}
                    .Copies(&N::m_displacementMode)
                    .NumberedChoices(kMeshingDisplacementApplyModes),
    };

    void ApplyOwn(N& node) { PushTo(node); }
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMeshingPyroclasticNode
    : public MeshingTypeOf<FwdMeshingPyroclasticNode, FwdBaseNode, Fwd::MeshingPyroclasticNode,
                           MeshingDisplacementValues<1>> {
public:
    using N = Fwd::MeshingPyroclasticNode;
    using V = MeshingDisplacementValues<1>;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "56E58C03-1E54-4FBA-BA35-AABF69B73E5E";
    static constexpr const char* kTypeName = "Meshing Pyroclastic Displacement";
    static constexpr Row kRows[] = {
            Row{kMeshingNoiseGroup, "Num Octaves", "1"}.Keeps(&V::m_octaves),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingPyroclasticNodeParameters, &N::m_noiseScale),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingPyroclasticNodeParameters, &N::m_amplitude),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingPyroclasticNodeParameters, &N::m_blobSize),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingPyroclasticNodeParameters, &N::m_animationRate),
            Row{kMeshingNoiseGroup, "Colour 0", "0,0,0,1"}.Keeps(&V::m_colour0).Widget(kMeshingNoiseColourWidget),
            Row{kMeshingNoiseGroup, "Colour 1", "1,1,1,1"}.Keeps(&V::m_colour1).Widget(kMeshingNoiseColourWidget),
            Row{kMeshingNoiseGroup, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    // The octaves and tints, then the shader in use (null: the node's own).
    void ApplyOwn(N& node);
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMeshingDisplacementNode
    : public MeshingTypeOf<FwdMeshingDisplacementNode, FwdBaseNode, Fwd::MeshingDisplacementNode, MeshingShaderValue> {
public:
    using N = Fwd::MeshingDisplacementNode;
    using V = MeshingShaderValue;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "C4D20AD1-6297-4bff-AC29-8945670C6380";
    static constexpr const char* kTypeName = "Meshing Displacement";
    static constexpr PropertyChoice kDirections[] = {{0, "Normal"}, {1, "Spherical"}, {2, "Directional"}};
    static constexpr Row kRows[] = {
            Row{kMeshingNoiseGroup, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{kMeshingNoiseGroup, "Displacement Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kDirections),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingDisplacementNodeParameters, &N::m_blendWeight),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingDisplacementNodeParameters, &N::m_radius),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingDisplacementNodeParameters, &N::m_noiseAmount),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingDisplacementNodeParameters, &N::m_noiseScale),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingDisplacementNodeParameters, &N::m_noiseRate),
    };

    // The shader in use (null: none compiled).
    void ApplyOwn(N& node);
};

struct MeshingTextureMapValues {
    FXBase::Resource* m_colourTexture = nullptr;
    float m_mapColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A document-side class for values it keeps itself, an update step of its own,
// an apply step of its own.
class FwdMeshingTextureMapNode
    : public MeshingTypeOf<FwdMeshingTextureMapNode, FwdBaseNode, Fwd::MeshingTextureMapNode, MeshingTextureMapValues> {
public:
    using N = Fwd::MeshingTextureMapNode;
    using V = MeshingTextureMapValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "5353170F-932A-494a-B5DA-431297107E7E";
    static constexpr const char* kTypeName = "Meshing Texture Map";
    static constexpr Row kRows[] = {
            Row{kMeshingNoiseGroup, "Colour Texture", "0"}
                    .Keeps(&V::m_colourTexture)
                    .Accepts(kMeshingImageResourceTypes),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingTextureMapNodeParameters, &N::m_falloffRadius)
                    .Named("Falloff Scale"),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingTextureMapNodeParameters, &N::m_falloffPower).Named("Power"),
            Row::Of(kMeshingNoiseGroup, Fwd::kMeshingTextureMapNodeParameters, &N::m_blendWeight),
            Row{kMeshingNoiseGroup, "Colour", "1,1,1,1"}.Keeps(&V::m_mapColour).Widget(kMeshingNoiseColourWidget),
    };

    // The picture's texture (none without a loaded image).
    void ApplyOwn(N& node);
    // The base's update, then "Colour" into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
};

} // namespace Tessarine::FwdFX
