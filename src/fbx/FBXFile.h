#pragma once
// The FBX bridge's reader: imports a whole file through the FBX library (any
// format the library reads, chosen by the file's extension), turns the
// library's node tree into bridge nodes, copies the meshes and materials the
// nodes use into records and bakes every take into per-frame local matrices.
// Nothing of the library outlives Load.

#include "fbx/Nodes.h"
#include "fbx/Records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core
{
class Stream;
} // namespace Tessarine::Core

namespace Tessarine::fbx
{
class FbxManager;
class FbxMesh;
class FbxNode;
class FbxScene;
class FbxSurfaceMaterial;
} // namespace Tessarine::fbx

namespace Tessarine::TessarineFBX
{

class FBXFile
{
public:
    // Matrices baked over all takes and nodes at most (256 MB of frames); a
    // take that would go beyond stops at the last frame that fits (logged).
    static constexpr int64_t kDefaultSampleLimit = 4 * 1024 * 1024;
    // Frames one take bakes at most (72 minutes at 30 frames a second): a
    // take that declares more (a damaged span or key time that reaches
    // billions of frames) keeps its first frames, logged, rather than
    // baking for minutes up to the sample limit.
    static constexpr int64_t kDefaultTakeFrameLimit = 128 * 1024;

    FBXFile();
    ~FBXFile();
    FBXFile(const FBXFile&) = delete;
    FBXFile& operator=(const FBXFile&) = delete;

    // Reads the whole stream; the file name's extension picks the library's
    // reader (FBX binary when no reader claims it). False when the library
    // cannot start (logged) or the file cannot be opened or imported (the
    // reason in GetRefusal); the reader is then empty. Loads run one at a
    // time.
    bool Load(const std::string& fileName, Core::Stream& stream, bool triangulate);
    bool LoadFromMemory(const std::string& fileName, const void* data, int64_t size, bool triangulate);
    // Whether the library has a reader of its own for files of the
    // extension (".dae", "3ds"; case not counted), rather than trying them
    // as FBX binary.
    static bool ReadsExtension(const std::string& extension);
    // The format the library reads by that extension, as its reader names it
    // ("Collada DAE", "3D Studio 3DS"); the extension in capitals when the
    // reader gives no name or there is none.
    static std::string FormatNameOf(const std::string& extension);

    // "<file name>: ", the head of the records that name the file being
    // loaded ("" without a name).
    std::string FileTag() const;

    // The bridge node made for the library node, or null; while Load runs
    // (the library's nodes are gone afterwards).
    FBXBaseNode* FindNode(const fbx::FbxNode* node) const;

    // Parent of the top-level nodes; its global matrix stays the identity.
    FBXNullNode& GetRoot() { return m_root; }
    const FBXNullNode& GetRoot() const { return m_root; }
    // Every node in creation order (parents before children), not the root.
    const std::vector<std::unique_ptr<FBXBaseNode>>& GetNodes() const { return m_nodes; }
    const std::vector<std::unique_ptr<MaterialRecord>>& GetMaterials() const { return m_materials; }
    const std::vector<std::unique_ptr<MeshRecord>>& GetMeshes() const { return m_meshes; }
    // The sampled takes in order: take k's frames carry take index k.
    const std::vector<std::string>& GetTakeNames() const { return m_takeNames; }
    // Seconds on the file's time line at which each sampled take's frame 0
    // lies (in the order of the names).
    const std::vector<double>& GetTakeStarts() const { return m_takeStarts; }
    // Why the last load was refused, as the library said it ("error 7: " and
    // its message: where in the file and what was wrong, without the file's
    // own name), or "the file is empty"; empty after a load that read. The
    // load logs no record of it: the caller's names the file.
    const std::string& GetRefusal() const { return m_refusal; }
    // Frames per second of the file's time mode (25 until a take is sampled).
    double GetFrameRate() const { return m_frameRate; }
    // Seconds: the latest time any take reached.
    double GetEndTime() const { return m_endTime; }
    // The length unit an FBX file gives ("UnitScaleFactor": centimetres a
    // unit, and the unit's name); 0 for the other formats, which name none.
    // Coordinates stay as the file stores them whatever it says.
    double GetUnitCentimetres() const { return m_unitCentimetres; }
    const std::string& GetUnitName() const { return m_unitName; }
    // The uniform scaling that every top-level node has (some writers put
    // their unit change there); 0 when they do not share one.
    double GetTopLevelScale() const { return m_topLevelScale; }
    // The turn that every top-level node has, in degrees about X, Y and Z:
    // its pre-rotation (zeros when it has none or does not use it), then
    // its rotation; false (and zeros) when they do not share one.
    bool GetTopLevelRotation(double preDegrees[3], double degrees[3]) const
    {
        for (int k = 0; k < 3; ++k) {
            preDegrees[k] = m_topLevelRotation[k];
            degrees[k] = m_topLevelRotation[3 + k];
        }
        return m_topLevelRotationShared;
    }

    void SetSampleLimit(int64_t matrices) { m_sampleLimit = matrices; }
    int64_t GetSampleLimit() const { return m_sampleLimit; }
    void SetTakeFrameLimit(int64_t frames) { m_takeFrameLimit = frames; }
    int64_t GetTakeFrameLimit() const { return m_takeFrameLimit; }

    // The steps of Load, while the library's scene exists. Both walk the
    // hierarchy without recursion.
    void BuildTree(FBXBaseNode* parent, fbx::FbxNode* node);
    void ProcessNode(fbx::FbxNode* node);
    // Appends a record for every material of the node that has none yet.
    void CollectMaterials(fbx::FbxNode* node);
    MaterialRecord* FindMaterial(const fbx::FbxSurfaceMaterial* material) const;
    // The record of the mesh, made and filled at the first request.
    MeshRecord* GetMeshRecord(fbx::FbxNode* node, fbx::FbxMesh* mesh);

private:
    // Keeps why the load was refused; false.
    bool Refuse(std::string why);
    // A scene with no polygon to draw says so, and why it may be.
    void ReportNothingToDraw(fbx::FbxScene& scene) const;
    // Mesh nodes that share mesh records (instances of one geometry): how
    // many nodes show how many meshes.
    void ReportSharedMeshes() const;
    bool InitializeSdkObjects(fbx::FbxManager*& manager, fbx::FbxScene*& scene);
    void SampleTakes(fbx::FbxScene* scene);
    // Rest transforms and a take's baked frames that are not finite (from
    // damaged values or keys) become the identity and the rest transform,
    // each kind logged once.
    void ReplaceNonFiniteRest();
    void ReplaceNonFiniteFrames(const std::string& take, int32_t takeIndex);
    void Clear();
    // The file's unit and its top-level nodes' shared scaling.
    void ReadUnits(fbx::FbxScene& scene, bool unitGiven);

    std::vector<std::unique_ptr<MaterialRecord>> m_materials;
    std::vector<std::unique_ptr<MeshRecord>> m_meshes;
    std::vector<std::unique_ptr<FBXBaseNode>> m_nodes;
    std::vector<std::string> m_takeNames;
    std::vector<double> m_takeStarts;
    FBXNullNode m_root;
    double m_frameRate = 25.0;
    double m_endTime = 0.0;
    double m_unitCentimetres = 0.0;
    std::string m_unitName;
    double m_topLevelScale = 1.0;
    double m_topLevelRotation[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    bool m_topLevelRotationShared = true;
    bool m_fbxFormat = false; // read by the library's FBX reader
    std::string m_fileName;
    std::string m_refusal;
    int64_t m_sampleLimit = kDefaultSampleLimit;
    int64_t m_takeFrameLimit = kDefaultTakeFrameLimit;
    // Lookups while loading: library node to bridge node, material to record.
    struct LoadIndex;
    std::unique_ptr<LoadIndex> m_index;
};

} // namespace Tessarine::TessarineFBX
