#pragma once
// The meshing node types that feed particles or a fluid into a procedural
// tree: "Particles" (a particle system's distance field, spheres or blobs),
// "Particles As Primitives" (a shape at every particle) and "Fluid
// Affector" (a fluid or curl-noise flow that carries the tree's points),
// the first and last by their catalogue rows and rows (MeshingTypeOf),
// "Particles As Primitives" beside its run-time class. The two particle
// types declare their own CSG mode and blend weight and copy their material
// colour every frame.

#include "fwd/meshing/MeshingFluidNode.h"
#include "fwd/meshing/MeshingParticleNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/KeptDeclaredRows.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The rows the two particle types share (the run-time side's), the shader
// and the material colour kept in MeshingParticleValues.
template <class Runtime> struct MeshingParticleRows {
    using Row = FXBase::PropertyRow<Runtime, MeshingParticleValues>;
    static constexpr Row kColourSwitch = FamilyRow<Row>(Fwd::MeshingParticleColourSwitchRow<Runtime>());
    static constexpr Row kShader = Row{kMeshingParticleGroup, Fwd::kMeshingParticleShader, "0"}
                                           .Keeps(&MeshingParticleValues::m_shader)
                                           .Accepts(kShaderResourceTypes);
    static constexpr Row kMaterialColour = Row{kMeshingParticleGroup, Fwd::kMeshingParticleMaterialColour, "1,1,1,1"}
                                                   .Keeps(&MeshingParticleValues::m_materialColour)
                                                   .Widget(FXBase::PropertyRequest::WIDGET_COLOUR);
};

// The layer of the two particle types: the shader into the run-time node on
// apply, the material colour every frame. A type declared beside its
// run-time class (DeclaredNodeType) gives its rows as kMeshingParticleRows
// (fwd/meshing/MeshingParticleNodes.h), the two kept here.
template <class Self, class Runtime>
class MeshingParticleNodeType : public MeshingTypeOf<Self, FwdBaseModifier, Runtime, MeshingParticleValues> {
public:
    using Shared = MeshingParticleRows<Runtime>;

    MeshingParticleNodeType()
    {
        if constexpr (requires { Self::kMeshingParticleRows; }) this->DeclareRows(kKeptRows<Self>.m_rows);
    }

    // The shader in use into the run-time node (null without a compiled
    // shader: the node takes its built-in one).
    void ApplyOwn(Runtime& node) { node.m_shader.m_inUse = ShaderResource::GetShaderOf(this->m_shader); }
    // The base's update, then the material colour into the run-time node.
    void Update(FXBase::UpdateContext& context) override
    {
        FwdBaseModifier::Update(context);
        std::copy(this->m_materialColour, this->m_materialColour + 4, this->m_node.m_materialColour);
    }

private:
    template <size_t K>
    static constexpr KeptRowTable<Runtime, MeshingParticleValues, K> KeepParticleRows(
            const Scenegraph::PropertyRow<Runtime> (&rows)[K])
    {
        using Row = typename Shared::Row;
        return KeepDeclaredRows<Runtime, MeshingParticleValues>(
                rows, [](const Scenegraph::PropertyRow<Runtime>& d, Row& row) {
                    const std::string_view name = d.m_name;
                    if (d.m_kind == FXBase::kRowResource && name == Fwd::kMeshingParticleShader)
                        row = Shared::kShader;
                    else if (d.m_kind == FXBase::kRowFloat && name == Fwd::kMeshingParticleMaterialColour)
                        row = Shared::kMaterialColour;
                    else return false;
                    return true;
                });
    }
    template <class S>
    static constexpr auto kKeptRows = KeepParticleRows(S::kMeshingParticleRows);
};

// A document-side class for answers of its own (whether "Blob Softness" is in use).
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

using FwdMeshingParticleSphereNode = DeclaredNodeType<Fwd::MeshingParticleSphereNodeType, MeshingParticleNodeType>;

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
