// What the particles' nodes offer the families below them: a node is a
// particle system, an emitter, a field's velocity affector or a particle
// deformation exactly when it is of that kind by its type id, an emitter
// names the system it emits into, and each deformer says when and on what
// the object nodes and shapes run it.
#include "ParticleTestNodes.h"

#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/fields/FieldVelocityAffector.h"
#include "fwd/particlebase/ParticleDeformation.h"
#include "fwd/particlebase/ParticleSystemSource.h"
#include "fwd/particles/ParticleBoneDeformerNode.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleMeshDeformerNode.h"
#include "fwd/particles/SubdivisionParticleDeformerNode.h"

#include <gtest/gtest.h>

using namespace Tessarine;
using Moves = Fwd::ParticleDeformation::Moves;

namespace {

TEST(ParticleSourcesTest, EachInterfaceIsImplementedByTheKindItsTypeIdNames)
{
    Fwd::ParticleGPUNode system;
    Fwd::ParticleMeshDeformerNode mesh;
    Fwd::ParticleBoneDeformerNode bones;
    Fwd::SubdivisionParticleDeformerNode snap;
    TessTest::TestEmitter emitter("emitter");
    TessTest::TestAffector affector("affector");
    Scenegraph::Node plain;
    const struct {
        const char* kind;
        Scenegraph::BaseNode* node;
        bool system, emitter, affector, deformation;
    } cases[] = {
            {"system", &system, true, false, false, false},
            // The mesh and bone deformers are particle systems of their own.
            {"mesh deformer", &mesh, true, false, false, true},
            {"bone deformer", &bones, true, false, false, true},
            {"subdivision deformer", &snap, false, false, false, true},
            {"emitter", &emitter, false, true, false, false},
            {"affector", &affector, false, false, true, false},
            {"plain node", &plain, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.node->IsKindOf(Fwd::kParticleSystemTypeId), c.system) << c.kind;
        EXPECT_EQ(dynamic_cast<const Fwd::ParticleSystemSource*>(c.node) != nullptr, c.system) << c.kind;
        EXPECT_EQ(c.node->IsKindOf(Fwd::kParticleEmitterTypeId), c.emitter) << c.kind;
        EXPECT_EQ(dynamic_cast<const Fwd::ParticleEmitterSource*>(c.node) != nullptr, c.emitter) << c.kind;
        EXPECT_EQ(c.node->IsKindOf(Fwd::ParticleGPUKind::kAffector), c.affector) << c.kind;
        EXPECT_EQ(dynamic_cast<Fwd::FieldVelocityAffector*>(c.node) != nullptr, c.affector) << c.kind;
        EXPECT_EQ(dynamic_cast<const Fwd::ParticleDeformation*>(c.node) != nullptr, c.deformation) << c.kind;
        EXPECT_EQ(Fwd::ParticleSystemSource::BuffersOf(c.node), c.system ? system.GetBufferSet() : nullptr) << c.kind;
    }
    EXPECT_EQ(Fwd::ParticleSystemSource::BuffersOf(nullptr), nullptr);
}

TEST(ParticleSourcesTest, AnEmitterNamesItsSystemAndItsMaterialRecord)
{
    Fwd::ParticleGPUNode system;
    TessTest::TestEmitter emitter("emitter");
    system.AddChild(&emitter);
    const Fwd::ParticleEmitterSource& source = emitter;
    uint32_t record = 99;
    // Before the system gathers it: no system, its record (none yet).
    EXPECT_EQ(source.GetEmittingSystem(&record), nullptr);
    EXPECT_EQ(record, emitter.GetMaterialIndex());
    system.CollectNodes();
    EXPECT_EQ(source.GetEmittingSystem(nullptr), static_cast<Fwd::ParticleSystemSource*>(&system));
}

TEST(ParticleSourcesTest, EachDeformerSaysWhenAndOnWhatItRuns)
{
    struct Expected {
        Moves moves;
        int32_t level;
        bool levelsOnly, normals;
    };
    auto check = [](const char* what, const Fwd::ParticleDeformation& d, Expected e) {
        EXPECT_EQ(d.GetMoves(), e.moves) << what;
        EXPECT_EQ(d.GetDeformationLevel(), e.level) << what;
        EXPECT_EQ(d.RunsOnLevelsOnly(), e.levelsOnly) << what;
        EXPECT_EQ(d.NeedsPointNormals(), e.normals) << what;
    };

    // The mesh deformer: after the level it names only when set to run
    // after subdivision and the level is at least 1; the normals when it
    // stretches along the particles' motion.
    const struct {
        int32_t after, level;
        float velocity;
        Expected expected;
    } meshCases[] = {
            {0, 0, 0.0f, {Moves::kPoints, 0, false, false}}, {0, 3, 0.0f, {Moves::kPoints, 0, false, false}},
            {1, 0, 0.0f, {Moves::kPoints, 0, false, false}}, {1, 2, 0.0f, {Moves::kPoints, 2, false, false}},
            {1, 2, 0.5f, {Moves::kPoints, 2, false, true}},  {0, 0, -0.25f, {Moves::kPoints, 0, false, true}},
    };
    for (const auto& c : meshCases) {
        Fwd::ParticleMeshDeformerNode mesh;
        mesh.m_applyAfterSubdivision = c.after;
        mesh.m_subdivisionLevel = c.level;
        mesh.m_deformerVelocityAmount.SetValue(c.velocity);
        check("mesh deformer", mesh, c.expected);
    }

    // The bone deformer: its bones or the mesh's pieces, on the own points.
    Fwd::ParticleBoneDeformerNode bones;
    check("bones", bones, {Moves::kBones, 0, false, false});
    bones.m_sourceMode = Fwd::ParticleBoneDeformerNode::kMeshChunks;
    check("chunks", bones, {Moves::kPieces, 0, false, false});

    // The subdivision deformer: on levels only, after the level it names
    // when set to run after subdivision (else never).
    Fwd::SubdivisionParticleDeformerNode snap;
    snap.m_subdivisionLevel = 2;
    check("snap, not after subdivision", snap, {Moves::kPoints, 0, true, false});
    snap.m_subdivisionOrder = 1;
    check("snap after level 2", snap, {Moves::kPoints, 2, true, false});
}

} // namespace
