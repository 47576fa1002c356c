// The engine plug-in's tables and the descriptor walk a factory makes over
// them.
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/RegisterPlugin.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/system/Ref.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Node.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/meshing/MeshingBaseNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

const char* TextAnswer(intptr_t (*callback)(int32_t, int32_t), int32_t request, int32_t index)
{
    return reinterpret_cast<const char*>(callback(request, index));
}

// Groups in the order of their first row, with their row counts.
const std::pair<const char*, int> kGroups[] = {
    {"Geometry", 26}, {"Test", 68}, {"WIP", 29}, {"Nodes", 20}, {"Cloning", 10}, {"Cloning::Effectors", 10},
    {"Materials", 3}, {"Deformers", 22}, {"Interactive", 4}, {"Lighting", 17}, {"Camera", 13}, {"Modifiers", 14},
    {"Procedural::Generators", 8}, {"Procedural::Cloning", 3}, {"Procedural::Displacement", 4},
    {"Procedural::Texturing", 1}, {"Procedural", 1}, {"Procedural::Render Nodes", 5}, {"Particles", 3},
    {"Particles::Emitters", 11}, {"Particles::Rendering", 11}, {"Particles::Affectors", 22},
    {"Particles::Shading", 12}, {"Fields", 1}, {"Fields::Emitters", 6}, {"Fields::Rendering", 4},
    {"Fields::Affectors", 12}, {"Fields::Deformers", 1}, {"Generators", 11}, {"Raytracer", 2},
    {"Shading Nodes", 6}, {"Post-FX::Colour Processing", 10}, {"Post-FX::Generators", 6}, {"Post-FX::Blur", 12},
    {"Post-FX::Antialiasing", 2}, {"Post-FX::Distortion", 5}, {"Post-FX::Stylisation", 15},
    {"Post-FX::Warping", 15}, {"Post-FX::Image Processing", 22}, {"Post-FX::Image Compression", 3},
    {"Video Processing::Segmentation", 5}, {"Deprecated", 18}, {"Video Processing::Input Output", 11},
    {"Video Processing::Motion Processing", 4}, {"Video Processing::Image Processing", 16},
    {"Video Processing::Feature Tracking", 4}, {"Video Processing::Depth Processing", 5},
    {"Video Processing", 1}, {"Scripting", 1},
};

TEST(Catalogue, NodeTypeRowsAreDistinctAndGroupedAsListed)
{
    std::set<std::string> guids, folded;
    std::vector<std::pair<std::string, int>> groups;
    int lowerCase = 0;
    for (const NodeTypeRow& row : kNodeTypeRows) {
        const std::string guid = row.m_classId;
        ASSERT_EQ(guid.size(), 36u) << guid;
        for (size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(guid[dash], '-') << guid;
        guids.insert(guid);
        folded.insert(Upper(guid));
        lowerCase += guid != Upper(guid);
        EXPECT_NE(row.m_colour, 0) << guid;
        EXPECT_LE(row.m_colour, 0xFFFFFF) << guid;
        EXPECT_STRNE(row.m_name, "") << guid;
        EXPECT_STRNE(row.m_description, "") << guid;
        EXPECT_EQ(Upper(row.m_className).rfind("FWD", 0), 0u) << row.m_className;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == row.m_group; });
        if (it == groups.end()) groups.emplace_back(row.m_group, 1);
        else ++it->second;
    }
    EXPECT_EQ(guids.size(), 515u);
    EXPECT_EQ(folded.size(), 515u);
    EXPECT_EQ(lowerCase, 83);
    ASSERT_EQ(groups.size(), std::size(kGroups));
    for (size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].first, kGroups[g].first);
        EXPECT_EQ(groups[g].second, kGroups[g].second) << groups[g].first;
    }

    // Names repeat across types: 38 names twice and "Mirror" three times.
    std::multiset<std::string> names;
    for (const NodeTypeRow& row : kNodeTypeRows) names.insert(row.m_name);
    int twice = 0;
    for (const std::string& name : std::set<std::string>(names.begin(), names.end())) twice += names.count(name) == 2;
    EXPECT_EQ(twice, 38);
    EXPECT_EQ(names.count("Mirror"), 3u);
}

TEST(Catalogue, ImporterRowsAreDistinctAndGrouped)
{
    std::set<std::string> folded;
    std::map<std::string, int> groups;
    for (const ImporterRow& row : kImporterRows) {
        folded.insert(Upper(row.m_classId));
        ++groups[row.m_group];
    }
    EXPECT_EQ(folded.size(), 28u);
    const std::map<std::string, int> expected = {{"3D", 5},         {"Image", 5},    {"Shader", 3},
                                                 {"Video", 1},      {"Interactive", 3}, {"Internal", 7},
                                                 {"Text", 1},       {"Script", 1},   {"Particles", 2}};
    EXPECT_EQ(groups, expected);
    // No class GUID of the engine's tables occurs in the base plug-in's.
    for (int32_t i = 0; i < FXBase::kNumBaseNodeTypes; ++i) {
        const std::string base = Upper(FXBase::GetBaseNodeType(i)->m_classId);
        for (const NodeTypeRow& row : kNodeTypeRows) EXPECT_NE(Upper(row.m_classId), base);
    }
}

TEST(Catalogue, CallbacksAnswerRowsAndNothingOutside)
{
    struct Case {
        intptr_t (*callback)(int32_t, int32_t);
        int32_t index;
        const char* classId;
        const char* name;
        const char* description;
        const char* group;
    };
    const Case cases[] = {
        {&DescribeEffect, 0, "7EA4164D-A7A7-4724-9179-75CDB318A845", "Null", "Null Node", "Geometry"},
        {&DescribeEffect, 514, "E30A32B3-AB8A-4A3B-8CE7-965720BE5A2E", "CSV Graph Source", "CSV Graph Source",
         "Geometry"},
        {&DescribeEffect, 32, "D8716FA9-188C-4B31-BF77-BD48D6BF39B0", "Root", "Root Node", "Nodes"},
        {&DescribeResourceImporter, 9, "955F23B0-D04A-41fc-B3F3-4C4A1303FA02", "Video", "Loads a Video", "Video"},
        {&DescribeResourceImporter, 14, "43DBD5BEDF744E4496327C8063303D14", "Icon",
         "Loads an icon for associating with an exported application", "Image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_STREQ(TextAnswer(c.callback, 0, c.index), c.classId);
        EXPECT_STREQ(TextAnswer(c.callback, 1, c.index), c.name);
        EXPECT_STREQ(TextAnswer(c.callback, 2, c.index), c.description);
        EXPECT_STREQ(TextAnswer(c.callback, 3, c.index), c.group);
    }
    EXPECT_EQ(DescribeEffect(4, 0), 0xCCAA99);
    EXPECT_EQ(DescribeEffect(4, 32), 0xA9A9A9);
    for (int32_t request = -1; request <= 7; ++request) {
        EXPECT_EQ(DescribeEffect(request, 515), 0) << request;
        EXPECT_EQ(DescribeEffect(request, -1), 0) << request;
        EXPECT_EQ(DescribeResourceImporter(request, 28), 0) << request;
        EXPECT_EQ(DescribePropertyModifier(request, 0), 0) << request;
    }
    EXPECT_EQ(DescribeEffect(6, 0), 0);
    EXPECT_EQ(DescribeResourceImporter(5, 0), 0);
}

TEST(Catalogue, RegistrationWalksEveryRow)
{
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    ASSERT_EQ(factory.GetNumEffects(), 515);
    EXPECT_EQ(factory.GetNumResourceImporters(), 28);
    EXPECT_EQ(factory.GetNumPropertyModifiers(), 0);
    for (int32_t i = 0; i < 515; ++i) {
        const FXBase::EffectDescriptor* descriptor = factory.GetEffectDescriptor(i);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->m_classId, kNodeTypeRows[i].m_classId);
        EXPECT_EQ(descriptor->m_group, kNodeTypeRows[i].m_group);
        EXPECT_EQ(descriptor->m_colour, kNodeTypeRows[i].m_colour);
        EXPECT_EQ(descriptor->m_nodeShape, -1);
    }
    // The 32-digit importer GUID is found only as written.
    FXBase::ResourceImporterDescriptor importer;
    EXPECT_TRUE(factory.FindResourceImporterDescriptor("43DBD5BEDF744E4496327C8063303D14", importer));
    EXPECT_EQ(importer.m_name, "Icon");
    EXPECT_FALSE(factory.FindResourceImporterDescriptor("43DBD5BE-DF74-4E44-9632-7C8063303D14", importer));

    // A new render device at every call (one lives at a time).
    for (int call = 0; call < 2; ++call) {
        std::unique_ptr<Core::BaseRenderDevice> device(static_cast<Core::BaseRenderDevice*>(factory.CreateRenderDevice()));
        EXPECT_NE(device, nullptr);
    }
}

// One row whose class the program does not build (every row of the
// catalogue is built now): the factory must make nothing of it and say so.
intptr_t DescribeUnbuiltRow(int32_t request, int32_t index)
{
    if (index != 0) return 0;
    switch (request) {
    case 0: return reinterpret_cast<intptr_t>("F00DF00D-0000-4000-8000-000000000001");
    case 1: return reinterpret_cast<intptr_t>("Unbuilt");
    case 2: return reinterpret_cast<intptr_t>("A row of a class not built");
    case 3: return reinterpret_cast<intptr_t>("Test");
    case 5: return reinterpret_cast<intptr_t>(CreateBuiltNode("FwdNoSuchNode"));
    default: return 0;
    }
}

TEST(Catalogue, RowsWhoseClassIsNotBuiltCreateNothingAndAreLogged)
{
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    factory.RegisterEffects(&DescribeUnbuiltRow);
    TessTest::LogCapture log(true);
    EXPECT_EQ(factory.CreateEffect("F00DF00D-0000-4000-8000-000000000001"), nullptr);
    EXPECT_TRUE(log.Contains("Factory.CreateEffect: unable to create effect: F00DF00D-0000-4000-8000-000000000001"));
    // A GUID of no row: null without a message.
    log.Clear();
    EXPECT_EQ(factory.CreateEffect("00000000-0000-0000-0000-000000000000"), nullptr);
    EXPECT_EQ(factory.CreatePropertyModifier("00000000-0000-0000-0000-000000000000"), nullptr);
    EXPECT_TRUE(log.Records().empty());
}

// Families are registered side by side, each in its own list: a class two
// families list, or one no catalogue row names, would be a silent mistake.
TEST(Catalogue, EveryFamilyClassIsListedOnceAndNamedByARow)
{
    std::set<std::string> rowClasses;
    for (int32_t i = 0; i < kNumNodeTypes; ++i) rowClasses.insert(kNodeTypeRows[i].m_className);
    size_t families = 0;
    const BuiltClassList* lists = GetFamilyTypeLists(families);
    ASSERT_GT(families, 0u);
    std::set<std::string> seen;
    for (size_t f = 0; f < families; ++f) {
        ASSERT_GT(lists[f].m_count, 0u) << "family " << f;
        for (size_t i = 0; i < lists[f].m_count; ++i) {
            const std::string name = lists[f].m_classes[i].m_className;
            EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
            EXPECT_TRUE(rowClasses.count(name)) << name << " has no catalogue row";
            Core::Ref<FXBase::Node> node(CreateBuiltNode(name.c_str()));
            EXPECT_NE(node.Get(), nullptr) << name;
        }
    }
    EXPECT_EQ(CreateBuiltNode("NoSuchClass"), nullptr);
    EXPECT_EQ(CreateBuiltNode(nullptr), nullptr);
}

// Types of the geometry, lighting and particle affector folders declared
// by their catalogue rows, made as a document makes them: the name each answers (a few answer
// an older name than their row's), the name a new node takes (null: the
// factory's, not the type's) and the node editor's colour, which is the
// type's own and not always its row's.
TEST(Catalogue, DeclaredGeometryAndLightingTypesKeepTheirNamesAndColours)
{
    struct Case {
        const char* className;
        const char* typeName;
        const char* nodeName;
        int32_t colour;
    } cases[] = {
            {"FwdShatterPrimitive3DNode", "Shatter 3D", "Shatter 3D", 0xCCAA99},
            {"FwdVoxelGeometryNode", "Voxel Geometry", nullptr, -1},
            {"FwdLinesFromImageGeometryNode", "Lines From Image", "Lines", 0xCCAA99},
            {"FwdBoundingBoxNode", "Bounding Box", "Bounding Box", 0x1122F0},
            {"FwdPointArrayNode", "Transform Array", "Transform Array", 0x7DAA78},
            {"FwdJSONGraphSourceNode", "CSV Graph Source", "CSV Graph Source", 0xE6DC8A},
            {"FwdCombineGeometryNode", "Combine Geometry", "Combine Geometry", 0xCCAA99},
            {"FwdBoxifyGeometryNode", "Convert Geometry To Boxes", "Convert Geometry To Boxes", 0xFFAAFF},
            {"FwdDesktopWindowGrabberNode", "Desktop Window Grabber", "Desktop Window Grabber", -1},
            {"FwdApplyBakedLightmap", "Apply Baked Lightmap", "Apply Baked Lightmap", 0xFFFFAA},
            {"FwdPlanarReflectionNode", "Planar Reflection", "Planar Reflection", 0xF5F5F5},
            {"FwdTiledVolumetricLightingNode", "Volumetric Lighting", "Volumetric Lighting", 0xAAEEEE},
            {"FwdGameplayRendererNode", "Gameplay Renderer", "Gameplay Renderer", 0xF5F5F5},
            {"FwdPrimitive3DNode", "Shape 3D", "Shape 3D", 0xCCAA99},
            {"FwdPrimitive2DNode", "Shape 2D", "Shape 2D", 0xCCAA99},
            {"FwdGraphGeometryNode", "Graph Geometry", "Graph Geometry", 0xCCAA99},
            {"FwdTextNode", "Text", "Text", 0xCCAA99},
            {"FwdExtrudedSplineGeometryNode", "Extruded Spline", "Extruded Spline", 0xCCAA99},
            {"FwdFacialTrackingGeometryNode", "Graph Geometry", "Facial Tracking Geometry", 0xCCAA99},
            {"FwdGeometryExporterNode", "Geometry Exporter", "Geometry Exporter", -1},
            {"FwdKinectSkeletonNode", "Kinect Mocap Skeleton", "Kinect Mocap Skeleton", -1},
            {"FwdKinectMeshNode", "Kinect Mesh", "Kinect Mesh", 0xFFAAFF},
            {"FwdGameplayLightingNode", "Gameplay Light Baker", "Gameplay Light Baker", 0x808080},
            {"FwdLightingBakerNode", "Baked Lighting Generator", "Baked Lighting Generator", -1},
            {"FwdEbayGraphSourceNode", "Ebay Graph Source", "Ebay Graph Source", 0xE6DC8A},
            {"FwdKinectMeshSmoothModifierNode", "Kinect Mesh Smooth Modifier", "Kinect Mesh Smooth Modifier", 0xFFAAFF},
            {"FwdKinectMeshExtrudeModifierNode", "Kinect Mesh Extrude Modifier", "Kinect Mesh Extrude Modifier",
             0xFFAAFF},
            {"FwdKinectMeshProjectImageModifierNode", "Kinect Mesh Project Image Modifier",
             "Kinect Mesh Project Image Modifier", 0xFFAAFF},
            // Rig, input, modifier, deformer and raytrace types.
            {"FwdClipBoxNode", "Clip Box", "Clip Box", 0x808080},
            {"FwdParentToVertexNode", "Parent To Vertex", "Parent To Vertex", 0x808080},
            {"FwdTransformFromVertexNode", "Transform From Vertex", "Transform From Vertex", 0x7DAA78},
            {"FwdPointCacheNode", "Point Cache", "Point Cache", 0x808080},
            {"FwdGlossyReflectionRaytraceNode", "Glossy Reflection Raytracer", nullptr, 0x808080},
            {"FwdLineRenderNode", "Line Renderer", "Line Renderer", 0x808080},
            {"FwdTriangleOctreeNode", "Triangle Octree", "Triangle Octree", 0x808080},
            {"FwdPointBasedGINode", "Point Based GI", "Point Based GI", 0x808080},
            {"FwdLightmapBakerNode", "Lightmap Baker", "Lightmap Baker", 0x808080},
            {"FwdIKChainNode", "IK Chain", "IK Chain", 0x808080},
            {"FwdSplineNode", "Spline", "Spline", 0x7DAA78},
            {"FwdOSCOutputNode", "OSC Output", "OSC Output", 0xFFFFAA},
            {"FwdOSCTextStringNode", "OSC Text String", "OSC Text String", 0x808080},
            {"FwdReplaceShaderNode", "Replace Shader", "Replace Shader", 0x808080},
            {"FwdVoxelGlobalIlluminationNode", "Voxel Global Illumination", nullptr, 0x808080},
            {"FwdPhotonVisualiserNode", "Photon Visualiser", "Photon Visualiser", 0x808080},
            {"FwdViewportPathTracerNode", "Viewport Path Tracer", "Viewport Path Tracer", 0x808080},
            {"FwdVoxelConeRaytraceNode", "Voxel Cone Raytracer", nullptr, 0x808080},
            {"FwdFoldingDeformerNode", "Folding Deformer", nullptr, 0x808080},
            {"FwdCSGRaytracer", "CSG Raytracer", "CSG Raytracer", 0x808080},
            {"FwdTransparencyRaytracer", "Transparency Raytracer", "Transparency Raytracer", 0x808080},
            // Light sources take the lights' colour, not their rows'.
            {"FwdLight", "Light", "Light", 0xAAFFAA},
            {"FwdAmbientLight", "Ambient Light", "Ambient Light", 0xAAFFAA},
            {"FwdAreaLight", "Area Light", "Area Light", 0xAAFFAA},
            {"FwdDirectionalLight", "Directional Light", "Directional Light", 0xAAFFAA},
            {"FwdMeshAreaLight", "Area Lights From Polygons", "Area Lights From Polygons", 0xAAFFAA},
            {"FwdMeshPointLight", "Point Lights From Vertices", "Point Lights From Vertices", 0xAAFFAA},
            // Particle emitters, renderers and the other particle types.
            {"FwdParticleGPUPrimitiveEmitterNode", "Primitive Emitter", nullptr, 0x808080},
            {"FwdParticleGPUMeshEmitterNode", "Mesh Emitter", nullptr, 0x808080},
            {"FwdParticleGPUImageEmitterNode", "Image Emitter", nullptr, 0x808080},
            {"FwdParticleGPUSplineEmitterNode", "Spline Emitter", nullptr, 0x808080},
            {"FwdParticleGPUTrailEmitterNode", "Trail Emitter", nullptr, 0x808080},
            {"FwdParticleGPUScreenEmitterNode", "Screen Emitter", nullptr, 0x808080},
            {"FwdParticleGPUVideoFeatureEmitterNode", "Video Feature Emitter", nullptr, 0x808080},
            {"FwdParticleGPUParticleCacheEmitterNode", "Particle Cache Emitter", nullptr, 0x808080},
            {"FwdParticleGPUSDFEmitterNode", "SDF Emitter", nullptr, 0x808080},
            {"FwdParticleGPUProceduralEmitterNode", "Procedural Emitter", "Procedural Emitter", 0x808080},
            {"FwdParticleGPUFieldEmitterNode", "Field Emitter", nullptr, 0x808080},
            {"FwdParticleBoundingBoxNode", "Particle Bounding Box", nullptr, 0x808080},
            {"FwdParticleGPUEventNode", "Particle Event", nullptr, 0x508AFF},
            {"FwdParticleMeshDeformerNode", "Particle Mesh Deformer", "Particle Mesh Deformer", 0xA0B2C8},
            {"FwdParticleBoneDeformerNode", "Particle Bone Deformer", "Particle Bone Deformer", 0xA0B2C8},
            {"FwdSubdivisionParticleDeformerNode", "Subdivision Particle Deformer", nullptr, 0x808080},
            // Particle shading types take the affectors' colour; the life colour
            // type answers an older name than its row's.
            {"FwdParticleGPULifeColourAffectorNode", "Life Colour Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUKeyedColourShadingNode", "Keyed Colour", nullptr, 0x508AFF},
            {"FwdParticleGPUImageShadingNode", "Image Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUVolumeShadowNode", "Volume Shadow Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUVoxelConeShadingNode", "Voxel Cone Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUDensityShadingNode", "Density Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUDistanceShadingNode", "Distance Shading", nullptr, 0x508AFF},
            {"FwdParticleGPULightingShadingNode", "Lighting", nullptr, 0x508AFF},
            {"FwdParticleGPUNoiseShadingNode", "Noise Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUAttributeShadingNode", "Attribute Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUImageDisplacementNode", "Image Displacement", nullptr, 0x508AFF},
            {"FwdParticleGPUMappingDisplacementNode", "Displace To Shape", nullptr, 0x508AFF},
            {"FwdParticleGPUModulatorNode", "Modulator", nullptr, 0x508AFF},
            {"FwdRealflowParticleNode", "Realflow Particle Animation", nullptr, 0x808080},
            {"FwdParticleGPUImageAffectorNode", "Image Affector", nullptr, 0x508AFF},
            // Particle renderers show the renderers' colour, whatever their rows give.
            {"FwdParticleGPUSortedPointRenderNode", "Point Renderer", "Point Renderer", 0x508AFF},
            {"FwdParticleGPUTrailRenderNode", "Trail Renderer", "Trail Renderer", 0x508AFF},
            {"FwdParticleGPULineRenderNode", "Line Renderer", "Line Renderer", 0x508AFF},
            {"FwdParticleGPUMeshRenderNode", "Mesh Renderer", "Mesh Renderer", 0x508AFF},
            {"FwdParticleGPUVolumeRenderNode", "Volume Renderer", "Volume Renderer", 0x508AFF},
            {"FwdParticleGPULineConnectionRenderNode", "Line Connection Renderer", "Line Connection Renderer",
             0x508AFF},
            {"FwdParticleGPUDotMatrixRenderNode", "Dot Matrix Renderer", "Dot Matrix Renderer", 0x508AFF},
            {"FwdParticleGPUBlobRenderNode", "Blob Renderer", "Blob Renderer", 0x508AFF},
            {"FwdParticleGPURenderToSurfacesNode", "Render Particles To Surfaces", "Render Particles To Surfaces",
             0x508AFF},
            {"FwdParticleGPUShape2DRenderNode", "Shape 2D Renderer", "Shape 2D Renderer", 0x508AFF},
            {"FwdParticleGPUStochasticRenderNode", "Stochastic Renderer", "Stochastic Renderer", 0x508AFF},
            {"FwdParticleGPUGradient2DRenderNode", "Gradient 2D Renderer", "Gradient 2D Renderer", 0x508AFF},
            {"FwdParticleGPUMeshWrapRenderNode", "Geometry Connection Renderer", "Geometry Connection Renderer",
             0x508AFF},
            // Particle affectors take the family's colour, not their rows'; many
            // answer a longer name than their row's.
            {"FwdParticleGPUClothAffectorNode", "Cloth Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUSpringAffectorNode", "Spring Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUExplodeAffectorNode", "Explode Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUObjectCollisionAffectorNode", "Object Collision Affector", nullptr, 0x508AFF},
            {"FwdParticleGPURayCollisionAffectorNode", "Collision Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUForceAffectorNode", "Force Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUCurlNoiseAffectorNode", "Curl Noise Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUFieldAffectorNode", "Field Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUVortexAffectorNode", "Vortex Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUShockwaveAffectorNode", "Shockwave Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUSplineAffectorNode", "Spline Attractor", nullptr, 0x508AFF},
            {"FwdParticleGPUVelocityAffectorNode", "Velocity Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUScaleAffectorNode", "Scale Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUMeshAttractorNode", "Mesh Attractor", nullptr, 0x508AFF},
            {"FwdParticleGPUPointAffectorNode", "Point Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUTurbulenceAffectorNode", "Turbulence Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUPrimitiveAffectorNode", "Primitive Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUKillBoxAffectorNode", "Kill Box Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUFlockAffectorNode", "Flock Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUSPHAffectorNode", "SPH Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUSDFAffectorNode", "Object Distance Field Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUFLIPAffectorNode", "Fluid FLIP Affector", nullptr, 0x508AFF},
    };
    for (const Case& c : cases) {
        Core::Ref<FXBase::Node> node(CreateBuiltNode(c.className));
        ASSERT_NE(node.Get(), nullptr) << c.className;
        const auto* plain = dynamic_cast<FwdBaseNode*>(node.Get());
        const auto* modifier = dynamic_cast<FwdBaseModifier*>(node.Get());
        ASSERT_TRUE(plain || modifier) << c.className;
        EXPECT_STREQ(plain ? plain->GetTypeName() : modifier->GetTypeName(), c.typeName) << c.className;
        if (c.nodeName) EXPECT_EQ(node->GetName(), c.nodeName) << c.className;
        else EXPECT_NE(node->GetName(), c.typeName) << c.className;
        if (c.colour >= 0) {
            EXPECT_EQ(node->GetColour(), c.colour) << c.className;
        }
        EXPECT_NE(FXBase::SceneNodeOf(node->GetSceneNode()), nullptr) << c.className;
    }
}

// Kind tests are divisibility tests of type ids: a class whose own factor
// repeats another kind's would pass that kind's test (cloners would take a
// particle emitter for a procedural-meshing node and leave it out). Every
// run-time class of the catalogue passes each kind's test exactly when it
// is of that class.
TEST(Catalogue, EveryRunTimeClassPassesTheKindTestsOfItsOwnClassesOnly)
{
    struct Kind {
        const char* name;
        uint32_t typeId;
        bool (*is)(Scenegraph::BaseNode*);
    } kinds[] = {
        {"procedural meshing", Fwd::MeshingBaseNode::kTypeId,
         [](Scenegraph::BaseNode* n) { return dynamic_cast<Fwd::MeshingBaseNode*>(n) != nullptr; }},
        {"cloner", Scenegraph::ClonerNode::kTypeId,
         [](Scenegraph::BaseNode* n) { return dynamic_cast<Scenegraph::ClonerNode*>(n) != nullptr; }},
        {"particle emitter", Fwd::ParticleGPUEmitterNode::kTypeId,
         [](Scenegraph::BaseNode* n) { return dynamic_cast<Fwd::ParticleGPUEmitterNode*>(n) != nullptr; }},
    };
    size_t families = 0;
    const BuiltClassList* lists = GetFamilyTypeLists(families);
    size_t checked = 0;
    for (size_t f = 0; f < families; ++f)
        for (size_t i = 0; i < lists[f].m_count; ++i) {
            const std::string name = lists[f].m_classes[i].m_className;
            Core::Ref<FXBase::Node> node(CreateBuiltNode(name.c_str()));
            Scenegraph::BaseNode* runtime = node ? FXBase::SceneNodeOf(node->GetSceneNode()) : nullptr;
            if (!runtime) continue;
            ++checked;
            for (const Kind& kind : kinds)
                EXPECT_EQ(runtime->IsKindOf(kind.typeId), kind.is(runtime)) << name << " as " << kind.name;
        }
    EXPECT_GT(checked, 400u);
}

} // namespace
