#include "resource/FBXFile.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fbx/FBXFile.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/ImportedSceneBuilder.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>

namespace Tessarine::TessarineResource {

namespace {
const char* const kSource = "FBXFile";
using namespace TessarineFBX;


// The plain kind of a bridge node.
int32_t PlainKind(int32_t kind)
{
    switch (kind) {
    case kNodeMesh: return ImportedScene::kNodeMesh;
    case kNodeLight: return ImportedScene::kNodeLight;
    case kNodeCamera: return ImportedScene::kNodeCamera;
    case kNodeBone: return ImportedScene::kNodeBone;
    default: return ImportedScene::kNodeGroup;
    }
}

} // namespace

FBXFile::FBXFile() = default;

FBXFile::~FBXFile() = default;

bool FBXFile::Open(const std::string& path, Core::Stream& stream, bool triangulate)
{
    m_reader = std::make_unique<TessarineFBX::FBXFile>();
    m_path = path;
    if (!m_reader->Load(path, stream, triangulate)) return false;
    CopyTakes();
    return true;
}

bool FBXFile::OpenFromMemory(const std::string& path, const void* data, int64_t size, bool triangulate)
{
    m_reader = std::make_unique<TessarineFBX::FBXFile>();
    m_path = path;
    if (!m_reader->LoadFromMemory(path, data, size, triangulate)) return false;
    CopyTakes();
    return true;
}

std::string FBXFile::GetRefusal() const { return m_reader ? m_reader->GetRefusal() : std::string(); }

void FBXFile::CopyTakes()
{
    m_endTime = m_reader->GetEndTime();
    m_frameRate = m_reader->GetFrameRate();
    m_takeNames = m_reader->GetTakeNames();
}

int32_t FBXFile::GetNumMeshes() const
{
    return m_reader ? int32_t(m_reader->GetMeshes().size()) : 0;
}

int32_t FBXFile::GetNumMaterials() const
{
    return m_reader ? int32_t(m_reader->GetMaterials().size()) : 0;
}

const MeshRecord* FBXFile::GetMesh(int32_t index) const
{
    if (index < 0 || index >= GetNumMeshes()) return nullptr;
    return m_reader->GetMeshes()[size_t(index)].get();
}

const MaterialRecord* FBXFile::GetMaterial(int32_t index) const
{
    if (index < 0 || index >= GetNumMaterials()) return nullptr;
    return m_reader->GetMaterials()[size_t(index)].get();
}

int32_t FBXFile::FindMeshIndex(const MeshRecord* mesh) const
{
    if (!mesh) return -1;
    // Every mesh node asks: one table, made at the first question (the
    // records do not change after Open).
    if (m_meshIndex.size() != size_t(GetNumMeshes())) {
        m_meshIndex.clear();
        for (int32_t i = 0; i < GetNumMeshes(); ++i) m_meshIndex[GetMesh(i)] = i; // the last match counts
    }
    const auto found = m_meshIndex.find(mesh);
    return found == m_meshIndex.end() ? -1 : found->second;
}

// ---- the object ----------------------------------------------------------

void FBXFile::BuildPoints(LoadPoints& points, const MeshRecord& mesh, float scale, bool flipZ)
{
    ImportedSceneBuilder::BuildPoints(points, mesh, scale, flipZ, m_boneRecords, kSource);
}

void FBXFile::BuildPolygons(ObjectLayer* layer, PolygonList& list, const MeshRecord& mesh, int32_t layerIndex,
                            LoadPoint* points, bool unweld, bool flipUVs, bool flipZ)
{
    ImportedSceneBuilder::BuildPolygons(layer, list, mesh, layerIndex, points, unweld, flipUVs, flipZ, kSource);
}

void FBXFile::FillMaterial(SubMaterial& subMaterial, const MaterialRecord& material, BaseObjectLoaderHandler* handler)
{
    ImportedSceneBuilder::FillMaterial(subMaterial, material, handler, m_path);
}

void FBXFile::ReportUnits(float sceneScale) const
{
    const double centimetres = m_reader ? m_reader->GetUnitCentimetres() : 0.0;
    if (!(centimetres > 0.0)) return;
    // The scene road draws the nodes' scaling; the object road leaves it
    // out, so a scaling that every top-level node shares (a writer's unit
    // change) is the object's to make up for. Top-level nodes of scalings
    // of their own leave no one right scale there.
    const double topLevel = m_reader->GetTopLevelScale();
    const bool shared = topLevel > 0.0;
    const double wanted = centimetres / 100.0 * (m_sceneRoad || !shared ? 1.0 : topLevel);
    const double ratio = double(sceneScale) / wanted;
    const bool right = std::fabs(ratio - 1.0) <= 1e-3;
    const auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    std::string nodes;
    if (m_sceneRoad) {
        if (shared && std::fabs(topLevel - 1.0) > 1e-6) nodes = " and its top-level nodes scale it by " + number(topLevel);
    } else {
        // This road draws the meshes as they stand, without their nodes: it
        // leaves out the turn of the top-level nodes with their scaling (a
        // writer's change of axes, as Blender's Z up, then lies on its back).
        const auto angles = [&](const double* degrees) {
            return "(" + number(degrees[0]) + ", " + number(degrees[1]) + ", " + number(degrees[2]) + ") degrees";
        };
        const auto turned = [](const double* degrees) {
            return degrees[0] != 0.0 || degrees[1] != 0.0 || degrees[2] != 0.0;
        };
        double pre[3], rotation[3];
        const bool rotationsShared = m_reader->GetTopLevelRotation(pre, rotation);
        std::vector<std::string> parts;
        if (!shared && !rotationsShared) parts.push_back("have scalings and rotations of their own");
        else if (!shared) parts.push_back("have scalings of their own");
        else if (std::fabs(topLevel - 1.0) > 1e-6) parts.push_back("scale it by " + number(topLevel));
        if (!rotationsShared && shared) parts.push_back("have rotations of their own");
        else if (rotationsShared && (turned(pre) || turned(rotation)))
            parts.push_back("rotate it by " + angles(rotation)
                            + (turned(pre) ? " after a pre-rotation of " + angles(pre) : std::string()));
        for (size_t i = 0; i < parts.size(); ++i)
            nodes += (i == 0 ? "; its top-level nodes " : " and ") + parts[i];
        if (!parts.empty()) nodes += ", which this road leaves out";
    }
    const bool judged = m_sceneRoad || shared;
    TESS_LOG(right || !judged ? Core::LogLevel::Info : Core::LogLevel::Warning, kSource, "")
            << m_path << ": the file's unit is the " << m_reader->GetUnitName() << " (UnitScaleFactor "
            << number(centimetres) << ")" << nodes << "; \"Scene Scale\" " << number(wanted) << " shows "
            << (judged ? "it" : "its meshes") << " at the size its author made " << (judged ? "it" : "them")
            << " (one unit a metre)"
            << (right || !judged ? std::string()
                                 : ", at " + number(sceneScale) + " it is drawn " + number(ratio) + " times that size");
}

bool FBXFile::BuildObject(Object& object, BaseObjectLoaderHandler* handler)
{
    if (const ObjectImportProperties* properties = handler ? handler->GetImportProperties() : nullptr)
        ReportUnits(properties->m_sceneScale);
    std::vector<const MeshRecord*> meshes;
    for (int32_t i = 0; i < GetNumMeshes(); ++i) meshes.push_back(GetMesh(i));
    std::vector<const ImportedScene::Material*> materials;
    for (int32_t m = 0; m < GetNumMaterials(); ++m) materials.push_back(GetMaterial(m));
    // A built layer needs its record no more: the nodes name meshes by
    // their records' addresses only, which stay.
    return ImportedSceneBuilder::BuildObject(object, meshes, materials, m_path, m_boneRecords, handler, kSource,
                                             [this](size_t i) { ImportedScene::ReleaseGeometry(*m_reader->GetMeshes()[i]); });
}

// ---- the scene -------------------------------------------------------------

bool FBXFile::ImportScene(BaseObjectLoaderHandler* handler)
{
    m_sceneRoad = true;
    const bool imported = ImportObject(handler, GetNumMeshes() > 0, kSource);
    m_sceneRoad = false;
    if (!imported) return false;
    if (m_reader) BuildNodes(m_reader->GetRoot(), &m_rootNode, handler);
    return true;
}

void FBXFile::BuildNodes(const FBXBaseNode& bridgeNode, Scenegraph::Node* parent, BaseObjectLoaderHandler* handler)
{
    const ObjectImportProperties* properties = RequireProperties(handler, kSource);
    if (!properties || !parent) return;

    // The bridge subtree as the plain tree, without recursion; the frames
    // stay in the bridge's tracks.
    // A file without any take still places its nodes: one take of each
    // node's rest transform, or of the frames a bridge node carries for it.
    const int32_t takes = std::max<int32_t>(int32_t(m_takeNames.size()), 1);
    const ImportedScene::NodeTree tree =
        ImportedScene::NodeTree::FromBridge(bridgeNode, [&](const FBXBaseNode& node, ImportedScene::Node& plain) {
            plain.name = node.GetName();
            plain.kind = PlainKind(node.Kind());
            if (node.Kind() == kNodeMesh) plain.meshIndex = FindMeshIndex(node.GetMeshRecord());
            plain.restTransform = node.m_restTransform;
            plain.takes.resize(size_t(takes));
            for (int32_t k = 0; k < takes; ++k)
                if (const TakeTrack* track = node.FindTakeTrack(k))
                    plain.takes[size_t(k)] = {track->frames.data(), int32_t(track->frames.size())};
        });

    ImportedSceneNodeContext context;
    context.path = m_path;
    context.logSource = kSource;
    context.scale = properties->m_sceneScale;
    context.frameRate = m_frameRate;
    context.takeCount = takes;
    context.object = m_object;
    context.skeletonRoot = &m_rootNode;
    context.nodes = &m_nodes;
    ImportedSceneBuilder::BuildNodes(tree, 0, parent, handler, context);
}

} // namespace Tessarine::TessarineResource
