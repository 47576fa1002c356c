#pragma once
// The meshing node types that feed particles or a fluid into a procedural
// tree: "Particles" (a particle system's distance field, spheres or blobs),
// "Particles As Primitives" (a shape at every particle) and "Fluid
// Affector" (a fluid or curl-noise flow that carries the tree's points),
// declared by their catalogue rows and rows (MeshingTypeOf). The two
// particle types declare their own CSG mode and blend weight and copy their
// material colour every frame.

#include "fwd/meshing/MeshingFluidNode.h"
#include "fwd/meshing/MeshingParticleNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

inline constexpr const char* kMeshingParticleGroup = "Attributes";

// What the two particle types keep for their own step: the shader and the
// material colour.
struct MeshingParticleValues {
    FXBase::Resource* m_shader = nullptr;
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// The rows the two particle types share: the particle-colour switch, which
// each declares amid its own rows, and the shader and the material colour
// after its CSG pair.
template <class Runtime> struct MeshingParticleRows {
    using Row = FXBase::PropertyRow<Runtime, MeshingParticleValues>;
    static constexpr Row kColourSwitch = Row{kMeshingParticleGroup, "Use Particle Colours", "0"}
                                                 .Copies(&Runtime::m_useParticleColours)
                                                 .NumberedChoices(kNoYesChoices);
    static constexpr Row kShader = Row{kMeshingParticleGroup, "Shader", "0"}
                                           .Keeps(&MeshingParticleValues::m_shader)
                                           .Accepts(kShaderResourceTypes);
    static constexpr Row kMaterialColour = Row{kMeshingParticleGroup, "Material Colour", "1,1,1,1"}
                                                   .Keeps(&MeshingParticleValues::m_materialColour)
                                                   .Widget(FXBase::PropertyRequest::WIDGET_COLOUR);
};

template <class Self, class Runtime>
class MeshingParticleNodeType : public MeshingTypeOf<Self, FwdBaseModifier, Runtime, MeshingParticleValues> {
public:
    // The shader in use into the run-time node.
    void ApplyOwn(Runtime& node);
    // The base's update, then the material colour into the run-time node.
    void Update(FXBase::UpdateContext& context) override
    {
        FwdBaseModifier::Update(context);
        std::copy(this->m_materialColour, this->m_materialColour + 4, this->m_node.m_materialColour);
    }
};

// A document-side class for answers of its own, values it keeps itself.
class FwdMeshingParticleNode : public MeshingParticleNodeType<FwdMeshingParticleNode, Fwd::MeshingParticleNode2> {
public:
    using N = Fwd::MeshingParticleNode2;
    using Shared = MeshingParticleRows<N>;
    using Row = Shared::Row;
    static constexpr const char* kClassId = "278A92EF-2440-45d1-91CB-7BB66EA74799";
    static constexpr const char* kTypeName = "Meshing Particles";
    static constexpr const char* kBlobSoftness = "Blob Softness";
    static constexpr const char* kFieldMode = "Field Mode";
    static constexpr PropertyChoice kFieldModes[] = {{0, "Spheres"}, {1, "Blobs"}};
    static constexpr auto kCsgRows = MeshingCsgPairRows<N, MeshingParticleValues>(kMeshingParticleGroup, kMeshingCsgModes);
    static constexpr Row kRows[] = {
            Row::Of(kMeshingParticleGroup, Fwd::kMeshingParticleNode2Parameters, &N::m_particleSize).Default("0.1"),
            Row::Of(kMeshingParticleGroup, Fwd::kMeshingParticleNode2Parameters, &N::m_blobSoftness),
            Row::Of(kMeshingParticleGroup, Fwd::kMeshingParticleNode2Parameters, &N::m_sizeRandomness),
            Row::Of(kMeshingParticleGroup, Fwd::kMeshingParticleNode2Parameters, &N::m_errorDistance),
            Shared::kColourSwitch,
            Row{kMeshingParticleGroup, kFieldMode, "0"}.Copies(&N::m_fieldMode).NumberedChoices(kFieldModes),
            kCsgRows[0],
            kCsgRows[1],
            Shared::kShader,
            Shared::kMaterialColour,
    };

    // Also whether the blob softness is in use: only for blobs.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

// A document-side class for values it keeps itself.
class FwdMeshingParticleSphereNode
    : public MeshingParticleNodeType<FwdMeshingParticleSphereNode, Fwd::MeshingParticleSphereNode> {
public:
    using N = Fwd::MeshingParticleSphereNode;
    using Shared = MeshingParticleRows<N>;
    using Row = Shared::Row;
    static constexpr const char* kClassId = "8C94AD8E-B661-4236-A87B-945711011A94";
    static constexpr const char* kTypeName = "Meshing Particle Spheres";
    // The new node takes the catalogue's name, not the type's.
    static constexpr const char* kNodeName = "Particles As Primitives";
    static constexpr PropertyChoice kPrimitives[] = {
            {0, "Spheres"}, {1, "Blobs"}, {2, "Boxes"}, {3, "Torus"}, {4, "Prisms"}, {5, "Hex Prisms"},
    };
    static constexpr auto kCsgRows = MeshingCsgPairRows<N, MeshingParticleValues>(
            kMeshingParticleGroup, kMeshingCsgModesButSmoothSubtract.m_choices);
    static constexpr Row kRows[] = {
            Row::Of(kMeshingParticleGroup, Fwd::kMeshingParticleSphereNodeParameters, &N::m_particleSize)
                    .Default("0.1"),
            Row::Of(kMeshingParticleGroup, Fwd::kMeshingParticleSphereNodeParameters, &N::m_potentialCutoff),
            Shared::kColourSwitch,
            Row{kMeshingParticleGroup, "Primitive Type", "0"}.Copies(&N::m_primitiveType).NumberedChoices(kPrimitives),
            kCsgRows[0],
            kCsgRows[1],
            Shared::kShader,
            Shared::kMaterialColour,
    };
};

struct MeshingFluidValues {
    FXBase::Resource* m_shader = nullptr;
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMeshingFluidNode
    : public MeshingTypeOf<FwdMeshingFluidNode, FwdBaseNode, Fwd::MeshingFluidNode, MeshingFluidValues> {
public:
    using N = Fwd::MeshingFluidNode;
    using V = MeshingFluidValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "1665BA73-A5E6-416e-8D6B-DF349BE97346";
    static constexpr const char* kTypeName = "Meshing Fluid Affector";
    static constexpr const char* kFluidGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
    static constexpr PropertyChoice kSolverModes[] = {{0, "Solver"}, {1, "Curl Noise"}};
    static constexpr PropertyChoice kGridSizes[] = {{32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};
    static constexpr Row kRows[] = {
            Row{kMeshingParticleGroup, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row::Of(kMeshingParticleGroup, Fwd::kMeshingFluidNodeParameters, &N::m_simulationSpeed)
                    .Named("Fluid Simulation Speed"),
            Row::Of(kMeshingParticleGroup, Fwd::kMeshingFluidNodeParameters, &N::m_curlNoiseAmount),
            Row::Of(kMeshingParticleGroup, Fwd::kMeshingFluidNodeParameters, &N::m_noiseSize),
            Row{kMeshingParticleGroup, "Solver Mode", "1"}.Copies(&N::m_solverMode).NumberedChoices(kSolverModes),
            Row{kMeshingParticleGroup, kFluidGridNames[0], "128"}.Keeps(&V::m_gridWidth).NumberedChoices(kGridSizes),
            Row{kMeshingParticleGroup, kFluidGridNames[1], "128"}.Keeps(&V::m_gridHeight).NumberedChoices(kGridSizes),
            Row{kMeshingParticleGroup, kFluidGridNames[2], "128"}.Keeps(&V::m_gridDepth).NumberedChoices(kGridSizes),
    };

    // The solver's shader (null: its own) and the grid, brought within the
    // meshing limits.
    void ApplyOwn(N& node);
};

} // namespace Tessarine::FwdFX
