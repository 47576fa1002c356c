#pragma once
// The AutoCAD DXF writer (ASCII, release "AC1008"): every node with a mesh (or an attribute that triangulates to
// one) becomes one LAYER table entry named after the node and one polyface mesh: a "POLYLINE" with flags 64, one
// "VERTEX" per control point, one face "VERTEX" per polygon and a "SEQEND". Colours are AutoCAD colour numbers
// from the diffuse colour of the node's materials. Positions are global, in the scene's own axes and units.
//
// The caller's scene is never changed: WriteDocument clones it, renames, triangulates and bakes blend shapes and
// skins (option "Export|AdvOptGrp|Dxf|Deformation") on the clone, writes, and destroys the clone. Global transforms
// are those of the caller's nodes. The text goes to a temporary file beside the target, which replaces the target
// only once every byte was written; a failed write is reported (status 1 "Could not write file") and leaves an
// existing file as it was. Numbers are printed without the C locale.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileWriter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxFileAccess;
class FbxIOSettings;
class FbxMesh;
class FbxNode;
class FbxObject;
class FbxScene;

class FbxFileWriterDxf : public FbxFileWriter {
public:
    static constexpr const char* kOptionDeformation = "Export|AdvOptGrp|Dxf|Deformation";

    FbxFileWriterDxf(FbxManager& manager, int writerId, FbxErrorState* status = nullptr);
    ~FbxFileWriterDxf() override;

    // ---- The exporter's calls ----
    // Closes an open file first, then creates the temporary file beside the path (status 1 "File not opened" when
    // it cannot be made).
    bool OpenFile(const char* fileName) override;
    // Drops a temporary file that no write finished.
    bool CloseFile() override;
    bool HasOpenFile() const override;
    void ApplyDefaultOptions() override {}
    // Status 1 "Invalid document handle", "Document not supported", "File not opened", "Could not write file".
    bool WriteDocument(FbxObject* document) override;
    // Renames the scene's objects for the export (name conversion mode 3); true.
    bool PrepareScene(FbxObject* scene) override;
    // Nothing to undo; false.
    bool RestoreScene(FbxObject*) override { return false; }
    // Adds the writer's option (FillDxfWriterSettings), then takes the settings.
    void SetOptionsObject(FbxIOSettings* settings) override;

    // The AutoCAD colour number nearest to an RGB triple (components nominally 0..1).
    static int RgbToColorIndex(double r, double g, double b);

    // What one node contributes: its mesh (triangulated, in the clone) and the points to write (global, baked).
    struct MeshEntry {
        FbxNode* node = nullptr;
        // The node's name as written: line breaks would end the value line, so they become '_'.
        std::string name;
        FbxMesh* mesh = nullptr;
        std::vector<double> points;
        int layerColour = 250;
        bool visible = true;
    };

    // The notification entry that names the NURBS nodes left out.
    static constexpr int32_t kUnsupportedNurbsEntry = 9;

private:
    // Gathers the nodes below the root depth first: triangulation, baking and global points.
    void GatherNode(FbxNode* node, FbxScene* scene, const std::map<const FbxObject*, const FbxObject*>& originals,
                    bool deformation);
    // A NURBS surface that stays one is not written; its node is named in the report's NURBS entry.
    void ReportUnsupportedNurbs(const FbxNode* node);
    void WriteLayerEntry(std::string& out, const MeshEntry& entry) const;
    void WriteMeshPolyline(std::string& out, const MeshEntry& entry) const;
    // Writes the text to the temporary file and moves it over the target.
    bool SaveText(const std::string& text);
    void DropTemporary();

    std::unique_ptr<FbxFileAccess> mFile;
    FbxText mPath;
    FbxText mTemporaryPath;
    bool mDeformation = true;
    std::vector<MeshEntry> mEntries;
};

// Adds "Export|AdvOptGrp|Dxf|Deformation" (true) to the settings unless it is there.
void FillDxfWriterSettings(FbxIOSettings& settings);

} // namespace Tessarine::fbx
