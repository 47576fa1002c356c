/*
 * Builds Alembic archives in memory by adding child objects to a parent and filling their schema
 * compound with properties and samples, so a test can state its input in a few lines. A caller
 * registers a time sampling on its archive first and passes the index; index 0 is the default.
 * AddMesh must run before AddGeomParam, and AddMaterial before AddShaderNode, since the later call
 * writes into the compound the earlier one made. The objects belong to the archive, and the
 * returned pointers are handles for nesting more children below them.
 */
#pragma once
// Small archives built in memory for the scene import tests: transforms from operation lists, polygon meshes with
// normals and UVs of any scope, materials with shader networks. Names follow the archive layout (".xform", ".geom",
// ".material", "P", ".faceIndices", ...).

#include "sdk/fbx/alembic/AlembicArchive.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace AlembicSceneBuild {

using namespace Tessarine::fbx;

// The cube from -1 to 1, faces stored clockwise seen from outside.
inline const std::vector<float>& CubePoints()
{
    static const std::vector<float> points = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                                              -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
    return points;
}
inline const std::vector<int32_t>& CubeIndices()
{
    // Four indices per face, in the face order that CubeFaceNormals repeats. Face 0 is 1, 2, 3, 0:
    // its edges (0, 2, 0) and (-2, 0, 0) have the cross product (0, 0, 4), which points into the
    // cube, hence clockwise from outside.
    static const std::vector<int32_t> indices = {1, 2, 3, 0, 7, 6, 5, 4, 4, 5, 1, 0,
                                                 5, 6, 2, 1, 6, 7, 3, 2, 7, 4, 0, 3};
    return indices;
}
inline const std::vector<int32_t>& CubeCounts()
{
    static const std::vector<int32_t> counts = {4, 4, 4, 4, 4, 4};
    return counts;
}
// Outward normal of each cube face, in face order.
inline const std::vector<float>& CubeFaceNormals()
{
    static const std::vector<float> normals = {0, 0, -1, 0, 0, 1, 0, -1, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0};
    return normals;
}

// Operation bytes.
constexpr uint8_t kScaleOp = 0x00;
// Each operation consumes a fixed number of channels from ".vals": three for a translation or a
// scale, one angle in degrees for a rotation about an axis.
constexpr uint8_t kTranslateOp = 0x10;
constexpr uint8_t kRotateYOp = 0x50;
constexpr uint8_t kRotateZOp = 0x60;

// A transform whose samples are channel lists for the operations; `inherits` on every sample.
inline AlembicObject* AddXform(AlembicObject& parent, const char* name, const std::vector<uint8_t>& ops,
                               const std::vector<std::vector<double>>& samples, uint32_t sampling = 0)
{
    AlembicObject* object = parent.AddChild(name, AlembicSchemaObjectMetadata(kAlembicXformSchema));
    if (!object) return nullptr;
    AlembicProperty* xform =
            object->GetProperties().AddCompound(".xform", AlembicSchemaCompoundMetadata(kAlembicXformSchema));
    // This gets as many samples as the values do, on the same sampling, so that the two properties
    // stay in step.
    AlembicProperty* inherits = xform->AddScalar(".inherits", {AlembicPod::Bool, 1}, sampling);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint8_t yes = 1;
        inherits->AddSample(&yes, 1);
    }
    // Without operations the transform keeps just its inherit flags and has no ".ops" or ".vals".
    if (ops.empty()) return object;
    // The operation list is one sample on the default sampling, as it holds for the whole
    // animation while ".vals" changes.
    AlembicProperty* opsProperty = xform->AddScalar(".ops", {AlembicPod::UInt8, uint8_t(ops.size())}, 0);
    opsProperty->AddSample(ops.data(), 1);
    // The first sample sets the width for all: translate, rotateY and scale need 3 + 1 + 3 = 7
    // values. Later samples must have the same length, because AddSample reads that many doubles
    // from each.
    const size_t channels = samples.empty() ? 0 : samples.front().size();
    AlembicProperty* vals = xform->AddScalar(".vals", {AlembicPod::Float64, uint8_t(channels)}, sampling);
    for (const auto& values : samples) vals->AddSample(values.data(), 1);
    return object;
}

inline AlembicObject* AddTranslate(AlembicObject& parent, const char* name, double x, double y, double z)
{
    return AddXform(parent, name, {kTranslateOp}, {{x, y, z}});
}

// One moment of a mesh: points as x, y, z triples, corners per face, and the point index of each
// corner. The counts must add up to the number of indices (6 x 4 = 24 for the cube); nothing here
// checks it.
struct MeshSample {
    std::vector<float> points;
    std::vector<int32_t> counts;
    std::vector<int32_t> indices;
};

inline MeshSample Cube(float scale = 1.0f)
{
    MeshSample sample{CubePoints(), CubeCounts(), CubeIndices()};
    for (float& v : sample.points) v *= scale;
    return sample;
}

inline AlembicObject* AddMesh(AlembicObject& parent, const char* name, const std::vector<MeshSample>& samples,
                              uint32_t sampling = 0, const char* schema = kAlembicPolyMeshSchema)
{
    AlembicObject* object = parent.AddChild(name, AlembicSchemaObjectMetadata(schema));
    if (!object) return nullptr;
    AlembicProperty* geom = object->GetProperties().AddCompound(".geom", AlembicSchemaCompoundMetadata(schema));
    // The order of creation matters: SampleRangesBySchema expects "P" as the first array property
    // and ".faceCounts" as the third.
    AlembicProperty* bounds = geom->AddScalar(".selfBnds", {AlembicPod::Float64, 6}, sampling);
    AlembicProperty* points =
            geom->AddArray("P", {AlembicPod::Float32, 3}, sampling, AlembicMetadata::Parse("geoScope=vtx"));
    AlembicProperty* indices = geom->AddArray(".faceIndices", {AlembicPod::Int32, 1}, sampling);
    AlembicProperty* counts = geom->AddArray(".faceCounts", {AlembicPod::Int32, 1}, sampling);
    for (const MeshSample& sample : samples) {
        double box[6] = {0, 0, 0, 0, 0, 0};
        for (size_t i = 0; i + 2 < sample.points.size(); i += 3)
            for (int c = 0; c < 3; ++c) box[3 + c] = std::max(box[3 + c], double(sample.points[i + size_t(c)]));
        bounds->AddSample(box, 1);
        // The count is in elements of three floats, so the cube's 24 floats are 8 points. Topology
        // is written again with each sample, even when it does not change.
        points->AddSample(sample.points.data(), sample.points.size() / 3);
        indices->AddSample(sample.indices.data(), sample.indices.size());
        counts->AddSample(sample.counts.data(), sample.counts.size());
    }
    return object;
}

// A geometry parameter ("N" with extent 3, "uv" with extent 2) of the given scope; indexed when indices are given.
inline void AddGeomParam(AlembicObject& mesh, const char* name, uint8_t extent, const char* scope,
                         const std::vector<std::vector<float>>& samples,
                         const std::vector<std::vector<uint32_t>>& indices = {}, uint32_t sampling = 0)
{
    AlembicProperty* geom = mesh.GetSchemaCompound();
    const AlembicMetadata metadata = AlembicMetadata::Parse(std::string("isGeomParam=true;geoScope=") + scope);
    AlembicProperty* values = nullptr;
    if (indices.empty()) {
        values = geom->AddArray(name, {AlembicPod::Float32, extent}, sampling, metadata);
    } else {
        // An indexed parameter is a compound with ".vals" and ".indices" inside, while a plain one
        // is a single array under the parameter's own name. The index lists go in one per sample,
        // beside the value lists.
        AlembicProperty* compound = geom->AddCompound(name, metadata);
        values = compound->AddArray(".vals", {AlembicPod::Float32, extent}, sampling, metadata);
        AlembicProperty* indexArray = compound->AddArray(".indices", {AlembicPod::UInt32, 1}, sampling);
        for (const auto& list : indices) indexArray->AddSample(list.data(), list.size());
    }
    for (const auto& list : samples) values->AddSample(list.data(), list.size() / extent);
}

inline void AddStringScalar(AlembicProperty& compound, const char* name, const std::string& text)
{
    AlembicProperty* property = compound.AddScalar(name, {AlembicPod::String, 1});
    property->AddSample(AlembicSample::FromStrings({text}));
}

inline void AddFloatScalar(AlembicProperty& compound, const char* name, const std::vector<float>& values)
{
    // The whole list is one sample whose extent is its length: a colour of three floats gets
    // extent 3, a single factor extent 1. The extent is a byte, so a list must stay below 256
    // values.
    AlembicProperty* property = compound.AddScalar(name, {AlembicPod::Float32, uint8_t(values.size())});
    property->AddSample(values.data(), 1);
}

// A material object; nodes are added with AddShaderNode.
inline AlembicProperty* AddMaterial(AlembicObject& parent, const char* name)
{
    AlembicObject* object = parent.AddChild(name, AlembicSchemaObjectMetadata(kAlembicMaterialSchema));
    AlembicProperty* material =
            object->GetProperties().AddCompound(".material", AlembicSchemaCompoundMetadata(kAlembicMaterialSchema));
    // Returns the ".nodes" compound for AddShaderNode, not the object as AddXform and AddMesh do;
    // a caller that needs the object looks it up by name in the parent.
    return material->AddCompound(".nodes");
}

// One network node: its type, parameters (float lists; "fileTextureName" as a string) and connections (input,
// "node.output").
inline AlembicProperty* AddShaderNode(AlembicProperty& nodes, const char* name, const char* type,
                                      const std::vector<std::pair<std::string, std::vector<float>>>& params,
                                      const std::vector<std::pair<std::string, std::string>>& connections = {},
                                      const std::string& textureName = std::string())
{
    AlembicProperty* node = nodes.AddCompound(name);
    AddStringScalar(*node, "target", "maya");
    AddStringScalar(*node, "type", type);
    AlembicProperty* parameters = node->AddCompound("params");
    for (const auto& [parameter, values] : params) AddFloatScalar(*parameters, parameter.c_str(), values);
    if (!textureName.empty()) AddStringScalar(*parameters, "fileTextureName", textureName);
    if (!connections.empty()) {
        // Pairs are flattened into one string array, input then source: two connections give four
        // strings, such as "color", "tex.outColor", "specularColor", "tex.outColor".
        std::vector<std::string> pairs;
        for (const auto& [input, target] : connections) {
            pairs.push_back(input);
            pairs.push_back(target);
        }
        AlembicProperty* property = node->AddArray(".connections", {AlembicPod::String, 1});
        property->AddSample(AlembicSample::FromStrings(pairs));
    }
    return node;
}

} // namespace AlembicSceneBuild
