// The run-time parameter tables against the node types and the effects:
// every property row that names a parameter drives an envelope its node's
// GetEnvelopes lists under the parameter's name; a property default that
// differs from its parameter's is one of the pairs listed below (so a
// default changed on one side only shows); no table names a parameter
// twice; and every effect variable a table feeds exists in the effect the
// node draws with.
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "core/system/Ref.h"
#include "d3d11/ShaderTestSupport.h"
#include "fwd/render/BaseShader.h"
#include "fxbase/application/Node.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace Tessarine;

namespace {

// Class, group/property, the property's default, the parameter's.
const std::set<std::string> kDifferingDefaults = {
        // Post effects (bokeh, tilt shift, object motion blur, glass, the decal's and environment map's diffuse
        // amount, segmented smooth, water ripple): the run-time node's own values, which a node made without
        // its document type starts with; the capture rate and the normal map's depth scale are read by
        // run-time tests.
        "FwdBokehDepthOfField|Attributes/Blur Size|20.0|1",
        "FwdBokehDepthOfField|Attributes/Difference Threshold|0.05|1",
        "FwdBokehDepthOfField|Attributes/Luminance Threshold|2.0|1",
        "FwdCaptureFrameProcessNode|Attributes/Capture Rate|1|0",
        // Cloners: the run-time node's own values, which a node made without its document type starts with.
        "FwdCloneToImage|Attributes/Num Clones X|64|32",
        "FwdCloneToImage|Attributes/Num Clones Y|64|32",
        "FwdCloneToProcedurals|Attributes/Clone Scale|1|0",
        "FwdCloneToProcedurals|Attributes/Num Voxels X|32|0",
        "FwdCloneToProcedurals|Attributes/Num Voxels Y|32|0",
        "FwdCloneToProcedurals|Attributes/Num Voxels Z|32|0",
        "FwdCloneToVoxels|Attributes/Clone Scale|1|0",
        "FwdCloneToVoxels|Attributes/Num Voxels X|32|0",
        "FwdCloneToVoxels|Attributes/Num Voxels Y|32|0",
        "FwdCloneToVoxels|Attributes/Num Voxels Z|32|0",
        "FwdColourRampMoEffectorNode|Attributes/Animation Rate|1|0",
        "FwdColourRampMoEffectorNode|Falloff/Falloff|10|1",
        "FwdDeferredDecalPostProcessNode|Attributes/Diffuse Amount|0|1",
        "FwdDisplacementDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdDisplacementDeformerNode|Attributes/Fractal Noise Amount|1|0",
        "FwdDisplacementDeformerNode|Attributes/Fractal Noise Scale|1|0",
        "FwdDisplacementDeformerNode|Attributes/Noise Amount|1|0",
        "FwdEnvmapPostProcessNode|Attributes/Diffuse Amount|0|1",
        "FwdFFTMoEffectorNode|Falloff/Falloff|10|1",
        "FwdFieldVelocityAffectorNode|Attributes/Spread Angle|0|1",
        "FwdFinalGatheringNode|Attributes/Single-Sheet Subsurface Scale|0.7|0.9",
        "FwdGenerateNormalMapPostProcessNode|Attributes/Depth Scale|0.05|0",
        "FwdGlassShadingNode|Attributes/Chromatic Aberation|0.1|0.01",
        "FwdGlassShadingNode|Attributes/Refraction Index|1.2|1.1",
        "FwdImageMoEffectorNode|Falloff/Falloff|10|1",
        "FwdJSONGraphSourceNode|Attributes/Duration|10|1",
        "FwdJSONGraphSourceNode|Attributes/Smoothing Amount|10|0",
        "FwdJSONGraphSourceNode|Attributes/Value Range Max|100|0",
        "FwdKillBoxMoEffectorNode|Falloff/Falloff|10|1",
        // Ray tracing (the lightmap baker, the voxel cone tracer): the run-time node's own values, which its
        // run-time tests read.
        "FwdLightmapBakerNode|Attributes/Temporal Reprojection Weighting|0.9|1",
        "FwdMarchingCubesMeshingNode|Collapsing/Collapse Weight Noise Scale|20|30",
        "FwdMarchingCubesMeshingNode|Collapsing/Max Collapse Edge Length|1|1000",
        // Meshing volumes and particle meshes: the run-time node's own values, set apart from the document's.
        "FwdMeshingLightPropagationNode|Attributes/Depth Alpha Scale|3.0|20",
        "FwdMeshingLightPropagationNode|Attributes/Shadow Absorb|4.0|0.5",
        "FwdMeshingParticleNode|Attributes/Particle Size|0.1|1",
        "FwdMeshingParticleSphereNode|Attributes/Particle Size|0.1|1",
        "FwdMeshingVolumetricGeneratorNode|Attributes/Depth Alpha Scale|3.0|20",
        "FwdMeshingVolumetricGeneratorNode|Attributes/Shadow Absorb|4.0|0.5",
        "FwdMeshingVolumetricTracerNode|Attributes/Depth Alpha Scale|3.0|20",
        "FwdMeshingVolumetricTracerNode|Attributes/Shadow Absorb|4.0|0.5",
        "FwdMeshingVolumetricTracerNode|Attributes/Shadow Area|1.0|5",
        // The run-time node's own blend sharpness, which the document's replaces when applied.
        "FwdMultiMaterialSelectNode|Attributes/Blend Sharpness|0.5|10",
        "FwdObjectMotionBlur|Attributes/Line Step Size|4|1",
        "FwdObjectMotionBlur|Attributes/Max Blur Length|0.5|1",
        "FwdParticleBoneDeformerNode|Attributes/Terminal Velocity|1000000|100000",
        // Particle emitters: the emitter's own values of its shared envelopes (randomness, life randomness,
        // particle count, colour selection, the spline range), set apart from the document's.
        "FwdParticleGPUFieldEmitterNode|Attributes/Max Particle Count|30000|1000000",
        "FwdParticleGPUFieldEmitterNode|Attributes/Randomness|0|0.5",
        // The flock affector's own values, set apart from the document's.
        "FwdParticleGPUFlockAffectorNode|Attributes/Alignment|2.0|0.1",
        "FwdParticleGPUFlockAffectorNode|Attributes/Avoidance Radius|0.1|1",
        "FwdParticleGPUFlockAffectorNode|Attributes/Avoidance|4.0|1",
        "FwdParticleGPUFlockAffectorNode|Attributes/Cell Size|0.2|1",
        "FwdParticleGPUFlockAffectorNode|Attributes/Goal Movement Weight|0.4|1",
        "FwdParticleGPUFlockAffectorNode|Attributes/Goal Seeking|5.0|0.2",
        "FwdParticleGPUFlockAffectorNode|Attributes/Max Goal Seek Threshold|20.0|1000",
        "FwdParticleGPUFlockAffectorNode|Attributes/Max Speed|1.0|2",
        "FwdParticleGPUFlockAffectorNode|Attributes/Min Speed|0.1|2",
        "FwdParticleGPUFlockAffectorNode|Attributes/Rotation Limit|500.0|0.5",
        "FwdParticleGPUFlockAffectorNode|Attributes/Slowdown At Goal Distance|0.2|1",
        "FwdParticleGPUFlockAffectorNode|Attributes/Visibility Angle|180.0|0.5",
        "FwdParticleGPUImageAffectorNode|Attributes/Spread Angle|0|1",
        "FwdParticleGPUImageEmitterNode|Colour Control/Colour Selection Parameter|1|0",
        "FwdParticleGPUImageEmitterNode|Emission/Max Particle Count|30000|1000000",
        "FwdParticleGPUImageEmitterNode|Emission/Randomness|0|0.5",
        "FwdParticleGPUMeshAttractorNode|Attributes/Radius|10.0|1",
        "FwdParticleGPUMeshEmitterNode|Colour Control/Colour Selection Parameter|1|0",
        "FwdParticleGPUMeshEmitterNode|Emission/Max Particle Count|30000|1000000",
        "FwdParticleGPUMeshEmitterNode|Emission/Randomness|0|0.5",
        "FwdParticleGPUNode|Attributes/Terminal Velocity|1000000|100000",
        "FwdParticleGPUParticleCacheEmitterNode|Attributes/Max Particle Count|30000|1000000",
        "FwdParticleGPUPrimitiveEmitterNode|Colour Control/Colour Selection Parameter|1|0",
        "FwdParticleGPUPrimitiveEmitterNode|Emission/Max Particle Count|30000|1000000",
        "FwdParticleGPUPrimitiveEmitterNode|Emission/Randomness|0.5|0",
        "FwdParticleGPUProceduralEmitterNode|Attributes/Max Particle Count|30000|1000000",
        "FwdParticleGPUProceduralEmitterNode|Attributes/Randomness|0|0.5",
        "FwdParticleGPUSDFEmitterNode|Attributes/Max Particle Count|30000|1000000",
        "FwdParticleGPUSDFEmitterNode|Attributes/Randomness|0|0.5",
        "FwdParticleGPUScreenEmitterNode|Colour Control/Colour Selection Parameter|1|0",
        "FwdParticleGPUScreenEmitterNode|Emission/Max Particle Count|30000|1000000",
        "FwdParticleGPUScreenEmitterNode|Emission/Randomness|0|0.5",
        "FwdParticleGPUSortedPointRenderNode|Texture Animation/Texture Animation End Frame|1000|0",
        "FwdParticleGPUSortedPointRenderNode|Texture Animation/Texture Animation Rate|25|0",
        "FwdParticleGPUSplineAffectorNode|Attributes/Spline Time Max|5|1",
        "FwdParticleGPUSplineEmitterNode|Attributes/Follow Spline Rate|1|0",
        "FwdParticleGPUSplineEmitterNode|Attributes/Radius|0.2|0.5",
        "FwdParticleGPUSplineEmitterNode|Attributes/Spline Time Max|5|1",
        "FwdParticleGPUSplineEmitterNode|Emission/Max Particle Count|30000|1000000",
        "FwdParticleGPUSplineEmitterNode|Emission/Randomness|0|0.5",
        "FwdParticleGPUTrailEmitterNode|Attributes/Max Particles Per Source Particle|50|0",
        "FwdParticleGPUTrailEmitterNode|Emission/Life Randomness|0.0|0.9",
        "FwdParticleGPUTrailEmitterNode|Emission/Max Particle Count|30000|1000000",
        "FwdParticleGPUTrailEmitterNode|Emission/Randomness|0.0|0.5",
        "FwdParticleGPUVideoFeatureEmitterNode|Attributes/Feature Threshold|0.001|0.005",
        "FwdParticleGPUVideoFeatureEmitterNode|Attributes/Max Particle Count|30000|1000000",
        "FwdParticleGPUVideoFeatureEmitterNode|Attributes/Randomness|0|0.5",
        "FwdParticleMeshDeformerNode|Attributes/Terminal Velocity|1000000|100000",
        "FwdPlainMoEffectorNode|Falloff/Falloff|10|1",
        "FwdQuantiseMoEffectorNode|Falloff/Falloff|10|1",
        "FwdRandomiseMoEffectorNode|Falloff/Falloff|10|1",
        "FwdRigidBodyMoEffectorNode|Falloff/Falloff|10|1",
        "FwdRippleMoEffectorNode|Falloff/Falloff|10|1",
        "FwdSegmentedSmoothPostProcessingNode|Attributes/Sharpness|4.0|10",
        "FwdSineMoEffectorNode|Falloff/Falloff|10|1",
        // The stereo camera's own eye distance, set apart from the document's.
        "FwdStereoCamera|Attributes/Interoccular Distance|0.05|0.1",
        "FwdTargetMoEffectorNode|Falloff/Falloff|10|1",
        "FwdTiltShift|Attributes/Blur Size|0.05|1",
        "FwdTiltShift|Attributes/Colour Difference Threshold|0.05|0.03",
        "FwdTiltShift|Attributes/Max Sprite Size|0.1|1",
        "FwdTurbulenceMoEffectorNode|Falloff/Falloff|10|1",
        // Video: each a run-time value of the node's own, which it starts with before a document applies.
        "FwdVideoBlobTrackerNode|Attributes/Max Radius|1|5",
        "FwdVideoBlobTrackerNode|Attributes/Threshold|0.1|0.005",
        "FwdVideoDepthFromStereoNode|Attributes/Segmentation Edge Threshold|0.1|0.2",
        "FwdVideoDepthFromStereoNode|Luma Mask/Luma Mask Apply Range|0.8|0.2",
        "FwdVideoDepthFromStereoNode|Luma Mask/Luma Mask Apply Threshold|0.8|0.2",
        "FwdVideoDepthFromStereoNode|Luma Mask/Luma Mask Threshold|0.1|0.2",
        "FwdVideoFindContourEdgesNode|Attributes/Threshold|0.1|0.005",
        "FwdVideoFindFeaturesNode|Attributes/Feature Threshold|0.001|0.005",
        "FwdVideoGeometryImageSourceNode|Attributes/Clip Position Max|5000|50000",
        "FwdVideoKinectSourceNode|Attributes/Edge Fade Width|0.2|0.1",
        "FwdVideoKinectSurfaceMaskNode|Attributes/Falloff|10|1",
        "FwdVideoKinectSurfaceMaskNode|Attributes/Surface Pitch|1|0",
        "FwdVideoOpticalFlowNode|Attributes/Previous Frame Blend|0|0.4",
        "FwdVideoOpticalFlowNode|Attributes/Previous Frame Directional Dependence|1|0",
        "FwdVideoRefineMaskSegmentationNode|Attributes/Edge Sharpness|2|3",
        "FwdVoxelConeRaytraceNode|Attributes/Cone Radius|0.4|0.5",
        "FwdVoxelConeRaytraceNode|Attributes/Distance Intensity Boost|0.1|0",
        "FwdVoxelConeRaytraceNode|Attributes/Ray Start Offset|4|2",
        "FwdVoxelCurlNoiseAffectorNode|Attributes/Radius|1000.0|0",
        "FwdWaterRippleImageWarpNode|Attributes/Displacement Scale|0.01|0",
        "FwdWaterRippleImageWarpNode|Attributes/Length|1|0",
        "FwdWaterRippleImageWarpNode|Attributes/Speed|1|0",
};

// Node types whose class derives from a class with a table but lists only
// some of that table's envelopes, in an order of its own (node type, then
// the table's class).
const std::set<std::string> kListsAPartOfItsBaseTable = {
        "FwdImage2DNode (ImagePlaneNode)",
};

bool ListsEnvelope(Scenegraph::BaseNode& node, const Scenegraph::Envelope* envelope)
{
    Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
        if (envelopes[i] == envelope) return true;
    return false;
}

// Every catalogue class built once for the suite: building them is most of
// what its checks cost.
class RuntimeParameters : public ::testing::Test {
protected:
    struct BuiltType {
        const char* m_className;
        Core::Ref<FXBase::Node> m_node;
    };

    static void SetUpTestSuite()
    {
        std::set<std::string> classes;
        for (const FwdFX::NodeTypeRow& row : FwdFX::kNodeTypeRows)
            if (classes.insert(row.m_className).second)
                s_types.push_back(
                        BuiltType{row.m_className, Core::Ref<FXBase::Node>(FwdFX::CreateBuiltNode(row.m_className))});
        for (int32_t i = 0; i < FXBase::kNumBaseNodeTypes; ++i)
            if (const FXBase::BaseNodeType* type = FXBase::GetBaseNodeType(i); type && type->m_create)
                s_baseTypes.push_back(BuiltType{type->m_name, Core::Ref<FXBase::Node>(type->m_create())});
    }
    static void TearDownTestSuite()
    {
        s_types.clear();
        s_baseTypes.clear();
    }

    static inline std::vector<BuiltType> s_types;
    // The document model's own node types (modifiers, time and logic
    // nodes), whose run-time nodes list their envelopes through tables too.
    static inline std::vector<BuiltType> s_baseTypes;
};

} // namespace

TEST_F(RuntimeParameters, EveryRowsParameterIsListedByItsNodeAndDefaultsDifferOnlyWhereListed)
{
    std::set<std::string> differing;
    size_t rows = 0;
    for (const BuiltType& row : s_types) {
        auto* type = dynamic_cast<FXBase::Effect*>(row.m_node.Get());
        if (!type) continue;
        std::vector<FXBase::PropertyParameterFacts> facts;
        FXBase::ListPropertyParameters(*type, facts);
        for (const FXBase::PropertyParameterFacts& f : facts) {
            ++rows;
            const std::string where = std::string(row.m_className) + "|" + f.m_group + "/" + f.m_property;
            Scenegraph::BaseNode* runtime = type->GetRuntimeNode();
            ASSERT_NE(runtime, nullptr) << where;
            ASSERT_NE(f.m_envelope, nullptr) << where;
            EXPECT_TRUE(ListsEnvelope(*runtime, f.m_envelope)) << where << ": its envelope is not listed";
            EXPECT_EQ(f.m_envelope->GetName(), f.m_parameter) << where;
            EXPECT_EQ(f.m_envelope->GetDefaultValue(), std::strtof(f.m_parameterDefault.c_str(), nullptr)) << where;
            if (std::strtof(f.m_default.c_str(), nullptr) != std::strtof(f.m_parameterDefault.c_str(), nullptr))
                differing.insert(where + "|" + f.m_default + "|" + f.m_parameterDefault);
        }
    }
    EXPECT_GT(rows, 0u);
    for (const std::string& pair : differing) EXPECT_TRUE(kDifferingDefaults.count(pair)) << "not listed: " << pair;
    for (const std::string& pair : kDifferingDefaults)
        EXPECT_TRUE(differing.count(pair)) << "no longer differs: " << pair;
}

// Every node type's run-time node against the table of its own class and
// those of the classes it derives from: the envelopes each table lists are
// all among the node's, one after another in row order, and last of all for
// a node of exactly the class when the class lists through WithParameters
// (its base's first). A table left out of its node's list, listed out of
// row order or followed by other envelopes in a class listing through the
// layer shows here by class, as does a count returned that is not the
// count listed.
TEST_F(RuntimeParameters, EveryNodeListsTheRowsOfItsClassTableInRowOrder)
{
    std::vector<const BuiltType*> built;
    for (const BuiltType& row : s_types) built.push_back(&row);
    for (const BuiltType& row : s_baseTypes) built.push_back(&row);
    size_t layered = 0;
    std::set<std::string> walked, walkedExactly;
    for (const BuiltType* each : built) {
        const BuiltType& row = *each;
        auto* type = dynamic_cast<FXBase::Effect*>(row.m_node.Get());
        Scenegraph::BaseNode* runtime = type ? type->GetRuntimeNode() : nullptr;
        if (!runtime) continue;
        Scenegraph::EnvelopeList all;
        const int32_t count = runtime->GetEnvelopes(all);
        EXPECT_EQ(count, int32_t(all.GetCount())) << row.m_className << ": the count returned is not the count listed";
        for (const Scenegraph::ParameterTableListing& table : Scenegraph::ListedParameterTables()) {
            Scenegraph::EnvelopeList rows;
            bool exactly = false;
            if (table.ListRows(*runtime, rows, &exactly) < 0) continue;
            const std::string where = std::string(row.m_className) + " (" + table.m_class + ")";
            uint32_t first = 0;
            while (first < all.GetCount() && (rows.GetCount() == 0 || all[first] != rows[0])) ++first;
            bool inOrder = first + rows.GetCount() <= all.GetCount();
            for (uint32_t i = 0; inOrder && i < rows.GetCount(); ++i) inOrder = all[first + i] == rows[i];
            if (!exactly && kListsAPartOfItsBaseTable.count(where)) {
                EXPECT_FALSE(inOrder) << where << ": lists the whole table in row order now";
                continue;
            }
            // A class may leave its base's envelopes out altogether (listing
            // those of a class further down); a part of them it may not.
            bool listsAny = false;
            for (uint32_t i = 0; i < rows.GetCount() && !listsAny; ++i)
                for (uint32_t k = 0; k < all.GetCount() && !listsAny; ++k) listsAny = all[k] == rows[i];
            if (!exactly && !listsAny) continue;
            EXPECT_TRUE(inOrder) << where << ": the table's envelopes are not all listed in row order";
            if (!inOrder) continue;
            walked.insert(table.m_class);
            if (exactly) walkedExactly.insert(table.m_class);
            if (exactly && table.m_listsAfterBase) {
                ++layered;
                EXPECT_EQ(first + rows.GetCount(), all.GetCount()) << where << ": something is listed after the table";
            }
        }
    }
    EXPECT_GT(layered, 0u);
    // The modifiers are base node types: a table of theirs is walked here.
    EXPECT_TRUE(walked.count("AccumulatorModifierNode"));
    // Every table of a run-time class is walked, those whose played nodes
    // are all of subclasses (the cameras, the mapping and point-array rigs,
    // text, the skeletons) too.
    for (const Scenegraph::ParameterTableListing& table : Scenegraph::ListedParameterTables())
        if (table.m_listRows) {
            EXPECT_TRUE(walked.count(table.m_class)) << table.m_class << ": no node type reaches it";
        }
    for (const char* reachedThroughSubclasses : {"CameraNode", "MappingNode", "PointArrayNode", "Scenegraph::TextNode",
                                                 "EnlivenSkeletonNode", "PerceptionNeuronSkeletonNode"}) {
        EXPECT_TRUE(walked.count(reachedThroughSubclasses)) << reachedThroughSubclasses;
        EXPECT_FALSE(walkedExactly.count(reachedThroughSubclasses)) << reachedThroughSubclasses;
    }
}

TEST_F(RuntimeParameters, NoTableNamesAParameterTwiceOrFeedsAVariableTwice)
{
    ASSERT_FALSE(Scenegraph::ListedParameterTables().empty());
    std::set<std::string> classes;
    for (const Scenegraph::ParameterTableListing& table : Scenegraph::ListedParameterTables()) {
        EXPECT_TRUE(classes.insert(table.m_class).second) << table.m_class << " listed twice";
        std::set<std::string> names, fed;
        for (const Scenegraph::ParameterFacts& p : table.m_rows) {
            if (!p.m_name.empty()) {
                EXPECT_TRUE(names.insert(p.m_name).second) << table.m_class << ": " << p.m_name;
            }
            if (!p.m_feeds.empty()) {
                EXPECT_TRUE(fed.insert(p.m_feeds).second) << table.m_class << ": " << p.m_feeds;
            }
        }
    }
}

namespace {
class RuntimeParameterEffectsGpuTest : public TessTest::ShaderGpuFixture {};
} // namespace

// A table whose class draws with no effect of its own (a base class) is read
// against the effect of every class with a table derived from it.
TEST_F(RuntimeParameterEffectsGpuTest, EveryFedVariableExistsInTheEffectTheNodeCompiles)
{
    const std::vector<Scenegraph::ParameterTableListing>& tables = Scenegraph::ListedParameterTables();
    size_t readThroughASubclass = 0;
    for (const Scenegraph::ParameterTableListing& table : tables) {
        if (table.m_effect.empty()) continue;
        SCOPED_TRACE(table.m_class);
        Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded(table.m_effect.c_str());
        ASSERT_TRUE(effect) << table.m_effect;
        for (const Scenegraph::ParameterTableListing& fed : tables) {
            if (&fed != &table && (!fed.m_effect.empty() || !fed.IsBaseOf(table))) continue;
            if (&fed != &table) ++readThroughASubclass;
            for (const Scenegraph::ParameterFacts& p : fed.m_rows) {
                if (p.m_feeds.empty()) continue;
                EXPECT_NE(effect->GetVariableBySemantic(p.m_feeds.c_str()), nullptr)
                        << table.m_effect << " (" << fed.m_class << "): " << p.m_feeds;
            }
        }
    }
    EXPECT_GT(readThroughASubclass, 0u);
    // Every table that feeds a variable is read against an effect: its
    // class's own (kEffectName) or that of a class derived from it. A table
    // whose class names no effect would feed variables no check reads.
    for (const Scenegraph::ParameterTableListing& fed : tables) {
        if (!fed.m_effect.empty()) continue;
        const bool feeds = std::any_of(fed.m_rows.begin(), fed.m_rows.end(),
                                       [](const Scenegraph::ParameterFacts& p) { return !p.m_feeds.empty(); });
        const bool read = std::any_of(tables.begin(), tables.end(), [&](const Scenegraph::ParameterTableListing& t) {
            return !t.m_effect.empty() && fed.IsBaseOf(t);
        });
        EXPECT_TRUE(!feeds || read) << fed.m_class << " feeds variables, but neither it nor a class derived from it "
                                    << "names the effect it draws with (kEffectName)";
    }
}
