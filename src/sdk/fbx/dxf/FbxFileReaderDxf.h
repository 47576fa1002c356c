#pragma once
// The AutoCAD DXF reader (ASCII drawings): polyface meshes (POLYLINE + VERTEX records + SEQEND), 3DFACE entities
// and block insertions (INSERT) become nodes with meshes; every colour number met on a face becomes one Lambert
// material "MaterialN" whose diffuse colour is that AutoCAD colour; the LAYER table gives layer colours and
// visibility. Other entities (LINE, TEXT...) are skipped.
//
// The file is read whole into memory (from a path, a file object, a stream or caller's bytes) and walked as group
// pairs: a group-code line and a value line (the value without the blanks around it; names may hold blanks).
// Points (x, y, z) are stored as (x, z, -y): the drawing's Z-up frame turned into the scene's Y-up frame; with the
// reference node option a "Fbx_Root" node rotated by 90 degrees about X restores the drawing's orientation. Every
// read starts afresh: the layer table, names and the material of each colour belong to the scene being filled.
//
// Three ways of making nodes (option "Import|AdvOptGrp|Dxf|ObjectDerivation"): one node per layer (0), one per
// entity (1), or one "ENTITIES" node holding everything (2). Blocks are read again at every insertion, so inserts
// are bounded: a block that inserts itself (directly or through others) is refused, nesting is bounded, and the
// nodes and the block text read through insertions are capped; what exceeds them is reported and left out. Every
// face index is checked against the vertices of its own polyface.
//
// Files:
//   FbxFileReaderDxf.cpp          opening, options, the Read flow, tables, entity dispatch, group pairs, registry
//   FbxFileReaderDxfEntities.cpp  polylines, 3DFACEs, blocks and inserts, face lists, meshes, materials, colours

#include "sdk/fbx/core/FbxNameUniquifier.h"
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/io/FbxFileReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tessarine::fbx {

class FbxIOSettings;
class FbxMesh;
class FbxNode;
class FbxScene;
class FbxSurfaceLambert;

// The vertices and faces gathered for one mesh (a layer, a block, an insertion). The face list holds, after its
// two header entries (colour flag, reserved), each face as: vertex count n (3 or 4), colour number, n indices into
// the vertex list, last corner first.
struct DxfFaceLists {
    std::vector<FbxVec4d> vertices;
    std::vector<int32_t> faces{0, 0};
    // Corner welding of 3DFACEs: vertex indices by the grid cell their point lies in (see WeldVertex).
    std::unordered_map<uint64_t, std::vector<int32_t>> weldCells;

    bool HasColours() const { return faces[0] != 0; }
};

// The placement of an inserted block: translation, scale, rotation about the drawing's Z axis in degrees.
struct DxfPlacement {
    double translation[3] = {0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
    double rotation = 0.0;
};

class FbxFileReaderDxf : public FbxFileReader {
public:
    // Option paths read by Read, with their defaults.
    static constexpr const char* kOptionObjectDerivation = "Import|AdvOptGrp|Dxf|ObjectDerivation";
    static constexpr const char* kOptionWeldVertices = "Import|AdvOptGrp|Dxf|WeldVertices";
    static constexpr const char* kOptionReferenceNode = "Import|AdvOptGrp|Dxf|ReferenceNode";
    enum ObjectDerivation : int { ByLayer = 0, ByEntity = 1, ByBlock = 2 };

    // Bounds of block insertion: the deepest chain of blocks inside blocks, the most nodes made for inserted
    // blocks in one read, and the most bytes of block text read again for insertions (beyond the file's own
    // size times kDxfMaxInsertRereadFactor).
    static constexpr int kDxfMaxBlockDepth = 64;
    static constexpr int kDxfMaxInsertedNodes = 50000;
    static constexpr int64_t kDxfMinInsertRereadBytes = int64_t(256) << 20;
    static constexpr int64_t kDxfMaxInsertRereadFactor = 16;

    // The status record is the caller's and outlives the reader (null: the reader's own).
    FbxFileReaderDxf(FbxManager& manager, int readerId, FbxErrorState* status = nullptr);
    ~FbxFileReaderDxf() override;

    // ---- The reader interface ----
    bool OpenFileName(const char* fileName) override { return OpenFile(fileName); }
    // Reads the object's bytes from its start to its end.
    bool OpenFileObject(FbxFileAccess* file) override;
    // Reads the stream to its end.
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool CloseFile() override;
    bool HasOpenFile() const override { return mOpen; }
    // Nothing to read before the import.
    bool GetReadOptions(bool) override { return true; }
    // Imports the drawing into the document (an FbxScene). Status 1 "Invalid document handle", "Document not
    // supported", "File not opened"; false as well for a file that ends before its "EOF" or its ENTITIES section
    // ends, an unknown object derivation, and a block insertion refused by the bounds (status 1 "Corrupted data
    // structure", with the reason posted to the notification report). What was read stays in the scene.
    bool Read(FbxObject* document) override;
    bool AcceptsStreams() const override { return true; }
    // Adds the reader's options to the settings (FillDxfReaderSettings), then takes them.
    void SetIOSettingsObject(FbxIOSettings* settings) override;

    // ---- Opening ----
    // Opens the file at the path (status 1 "File not opened" when it cannot be read).
    bool OpenFile(const char* path);
    // Takes a copy of the bytes.
    bool OpenMemory(const void* bytes, size_t size);
    const FbxText& GetFileName() const { return mFileName; }

    // The RGB triple (components 0..1) of an AutoCAD colour number into `rgb`, which the caller set to (0, 0, 0);
    // numbers outside 1..255 leave it unchanged.
    static void ColorIndexToRgb(int colour, double rgb[3]);

    // For the tests: lower insertion bounds.
    void SetInsertLimits(int maxNodes, int64_t maxRereadBytes)
    {
        mMaxInsertedNodes = maxNodes;
        mRereadBytesLimit = maxRereadBytes;
    }

    // ---- Group pairs ----
    struct GroupPair {
        int code = 0;
        std::string_view value;
    };
    // The next pair from the read position; false at the end of the text (a value line may lack its line feed).
    bool ReadGroupPair(GroupPair& pair);
    int64_t Tell() const { return int64_t(mPos); }
    // The file and line of the text's offset, as a refusal's place.
    FbxPlace Place(size_t offset) const;
    void Seek(int64_t position) { mPos = size_t(position); }

private:
    // ---- Sections ----
    bool ReadTables();
    bool ReadEntitiesByLayer(FbxNode* parent);
    bool ReadEntitiesByEntity(FbxNode* parent);
    bool ReadEntitiesAsBlock(FbxNode* parent);
    // Reads the current record's pairs up to the next code-0 pair, handing each to onPair. That pair is then read
    // again (rewind) or handed back in `next`. False when the text ends first.
    template <typename OnPair>
    bool ReadRecord(OnPair&& onPair, bool rewind, GroupPair* next = nullptr)
    {
        GroupPair pair;
        for (;;) {
            const int64_t before = Tell();
            if (!ReadGroupPair(pair)) return false;
            if (pair.code == 0) {
                if (rewind) Seek(before);
                if (next) *next = pair;
                return true;
            }
            onPair(pair);
        }
    }

    // ---- Blocks and inserts ----
    bool ReadBlockContents(FbxNode* parent, const char* name, const DxfPlacement& placement, bool topLevel);
    bool ReadInsert(FbxNode* parent);
    // Positions the reader after the name pair of the block of that name (case-sensitive); false when the
    // drawing has none.
    bool FindBlock(const std::string& name);
    bool ReadBlockBasePoint(double base[3]);

    // ---- Entities ----
    FbxMesh* ReadPolylineMesh(FbxNode* node, bool& endOfFile);
    FbxMesh* Read3DFaceMesh(FbxNode* node, bool& endOfFile);
    // One VERTEX record into the lists; true while the record that follows is another "VERTEX". `end` is false
    // when the text ended.
    bool ReadPolyfaceVertex(DxfFaceLists& lists, int32_t base, int colour, int layerColour, bool& end);
    bool ReadLayerPolyline();
    bool ReadBlockPolyline(DxfFaceLists& lists);
    bool ReadLayer3DFace();
    bool ReadBlock3DFace(DxfFaceLists& lists);
    DxfFaceLists& CreateLayerLists(const std::string& layer);
    FbxMesh* BuildMeshFromLists(const DxfFaceLists& lists, FbxNode* node);

    // The shared readers behind the layer and block forms. A polyline's header is read here up to its first
    // code-0 pair; its faces whose indices leave its own vertices are dropped (status 4).
    bool ReadPolylineInto(DxfFaceLists* lists, bool& endOfFile);
    struct Face3D {
        FbxVec4d corners[4];
        int count = 0;
        int colour = 0;
        std::string layer;
        bool valid = false;
    };
    bool Read3DFace(Face3D& face);
    void Append3DFace(DxfFaceLists& lists, const Face3D& face);
    int32_t WeldVertex(DxfFaceLists& lists, const FbxVec4d& point);

    // ---- Colours and materials ----
    // The colour of an entity from its group 62 (absent: -1) and its layer: 1..255 as given; by block (0),
    // by layer (256), absent or invalid: the layer's colour. Always 0..255.
    int ResolveColour(int groupColour, const std::string& layer) const;
    int LayerColour(const std::string& layer) const;
    // The material of a colour number 0..255 (0 is black), made on first use; null outside.
    FbxSurfaceLambert* MaterialForColour(int colour);
    // The node's material index for the colour, attaching the material on first use in this mesh.
    int32_t MaterialIndex(int colour, FbxNode* node, int32_t (&slots)[256], bool (&attached)[256]);

    // ---- Node helpers ----
    FbxNode* CreateNode(const char* name, bool uniquify);
    FbxText UniqueName(const char* name);
    // Reports a refused insertion (the first of each kind: 0 a cycle, 1 too deep, 2 too many) and marks the file
    // corrupted.
    void RefuseInsert(int kind, const std::string& message);
    // Refuses the read at the pair just begun, whose group code line holds no number, and stops it there.
    void RefuseGroupCode(std::string_view line);
    void PostError(const std::string& text);

    bool LoadBytes(FbxFileAccess& file);
    void ResetReadState();

    std::unique_ptr<FbxFileAccess> mFile;
    FbxText mFileName;
    std::vector<char> mText;
    size_t mPos = 0;
    // Where the last group pair read began.
    size_t mPairAt = 0;
    bool mOpen = false;

    FbxScene* mScene = nullptr;
    int mMaterialCounter = 0;
    int64_t mBlocksPosition = 0;
    // Block name -> position after its name pair (first block of each name wins).
    std::unordered_map<std::string, int64_t> mBlockIndex;
    bool mBlocksIndexed = false;
    // Node names taken from the file, numbered when repeated ("3DFACE", "3DFACE1"...).
    FbxNameUniquifier mNodeNames;
    int mDerivation = ByLayer;
    bool mWeld = true;
    bool mReferenceNode = true;
    // Layer name (case-insensitive) -> index in mLayerColours.
    FbxSortedNameTable mLayerTable{20};
    std::vector<int> mLayerColours;
    // By layer mode: layer name (case-insensitive) -> index in mLayerLists.
    FbxSortedNameTable mLayerListTable{20};
    std::vector<std::unique_ptr<DxfFaceLists>> mLayerLists;
    FbxSurfaceLambert* mMaterials[256] = {};

    // Insertion bounds and state.
    std::vector<std::string> mBlocksInProgress;
    int mInsertedNodes = 0;
    int64_t mRereadBytes = 0;
    int mMaxInsertedNodes = kDxfMaxInsertedNodes;
    // The limit set for the tests (-1: none), and the one in force for the current read.
    int64_t mRereadBytesLimit = -1;
    int64_t mMaxRereadBytes = 0;
    bool mInsertRefused = false;
    // A group code line that held no number: the read stopped there.
    bool mCodeRefused = false;
    bool mRefusalsReported[3] = {};
};

// Adds the reader's options ("Import|AdvOptGrp|Dxf|ObjectDerivation", "WeldVertices", "ReferenceNode") with their
// defaults, unless they are there.
void FillDxfReaderSettings(FbxIOSettings& settings);

} // namespace Tessarine::fbx
