#pragma once
// The Wavefront OBJ reader: reads an OBJ text (from a path, a file object, a stream or memory) into vertex,
// texture-vertex, normal and parameter-vertex lists and face groups, reads materials on demand from the MTL
// libraries the file names, and builds one node with a mesh per face group (and one node with a NURBS surface per
// rational B-spline surface) under the scene's root. Coordinates are taken as they stand: no axis or unit change.
//
// Reading is bounded by the text: every count comes from lines actually present, every index is checked against
// the list it refers to at the moment its line is read, and a group's mesh holds only the vertices its faces use.
// Numbers are read with the locale-free parser of ColladaText.h.

#include "sdk/fbx/core/FbxNameUniquifier.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/io/FbxFileReader.h"

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxFileAccess;
class FbxFileTexture;
class FbxIOSettings;
class FbxMesh;
class FbxNode;
class FbxNurbs;
class FbxScene;
class FbxStream;
class FbxSurfaceMaterial;

inline constexpr const char* kObjReferenceNodeOption = "Import|AdvOptGrp|FileFormat|Obj|ReferenceNode";

class FbxFileReaderObj : public FbxFileReader {
public:
    // One face of a group: its corners are entries firstCorner .. firstCorner + cornerCount - 1 of the group's
    // corner lists.
    struct Polygon {
        int32_t firstCorner = 0;
        int32_t cornerCount = 0;
        int32_t smoothingGroup = 0;
        int32_t material = -1; // entry of the material table, -1 for none
        bool hasNormals = true;
        bool hasTextureCoordinates = true;
        bool hasTexture = false;
    };
    struct Group {
        FbxText name;
        std::vector<Polygon> polygons;
        // Per corner, 0-based; texture-vertex and normal entries are -1 where the face gave none or a bad one, and
        // their lists stay empty (all -1) until some corner names a valid one.
        std::vector<int32_t> vertices;
        std::vector<int32_t> textureVertices;
        std::vector<int32_t> normals;
        bool allHaveNormals = true;
        bool allHaveTextureCoordinates = true;
        bool allHaveTexture = true;
        bool someHasTexture = false;
        int32_t firstLine = 0; // the line of its first face, for a refusal's place
    };
    // A material as the MTL library describes it; built into scene objects on first use.
    struct MaterialRecord {
        bool hasAmbient = false, hasDiffuse = false, hasSpecular = false;
        double ambient[3] = {0, 0, 0}, diffuse[3] = {0, 0, 0}, specular[3] = {0, 0, 0};
        int illumination = 2;
        bool hasShininess = false;
        double shininess = 0.0;
        bool hasTransparency = false;
        double transparency = 0.0;
        FbxText diffuseMap; // the trimmed rest of "map_Kd", empty when none
    };
    struct MaterialEntry {
        FbxText name;
        FbxSurfaceMaterial* material = nullptr;
        FbxFileTexture* texture = nullptr;
    };
    // Curve-surface types of "cstype".
    enum SurfaceType : int32_t { eNoSurface = 0, eBMatrix = 1, eBezier = 2, eBSpline = 3, eCardinal = 4, eTaylor = 5 };
    struct Surface {
        int32_t type = eNoSurface;
        bool rational = false;
        int32_t degreeU = 0, degreeV = 0;
        double s0 = 0, s1 = 0, t0 = 0, t1 = 0;
        int32_t material = -1;
        std::vector<int32_t> vertices;
        std::vector<double> knotsU, knotsV;
    };

    FbxFileReaderObj(FbxManager& manager, int readerId, FbxErrorState* status = nullptr);
    ~FbxFileReaderObj() override;

    // ---- The reader interface ----
    // Reads the object's bytes from its start.
    bool OpenFileObject(FbxFileAccess* file) override;
    // Reads the stream to its end. Material libraries are then asked of the stream (FbxStream::ReadNeighbour),
    // which must stay alive until the read ends; no file is opened for them.
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool OpenFileName(const char* fileName) override { return OpenFile(fileName); }
    bool CloseFile() override;
    bool HasOpenFile() const override { return mOpen; }
    bool GetReadOptions(bool) override { return true; }
    bool Read(FbxObject* document) override;
    bool AcceptsStreams() const override { return true; }
    // Declares the reader's option ("ReferenceNode") in the settings before keeping them.
    void SetIOSettingsObject(FbxIOSettings* settings) override;

    // ---- Opening ----
    bool OpenFile(const char* path);
    // The caller's bytes are copied. The file name, when given, gives the folder material libraries and texture
    // files are looked up in, and the name of the reference node.
    bool OpenMemory(const void* bytes, size_t size, const char* fileName = nullptr);
    // A material library held in memory: an "mtllib" naming it (by file name) uses these bytes, no file is opened.
    void AddMaterialLibraryMemory(const char* name, const void* bytes, size_t size);

    // ---- Parts of a read, public for the tests ----
    // A 1-based index (negative: counted back from the end) against a list of the count: 0-based, -1 when invalid.
    static int32_t ResolveIndex(int64_t index, int32_t count);
    // The corner fields of a face token: vertex, texture vertex, normal (0 where missing or unreadable).
    static void ParseFaceVertex(const char* token, const char* tokenEnd, int64_t out[3]);
    // Parses the MTL text into its records (the first "newmtl" of a name wins).
    static void ParseMaterialLibrary(const char* text, size_t size, std::map<std::string, MaterialRecord>& out);

    const std::vector<FbxVec4d>& GetVertices() const { return mVertices; }
    const std::vector<std::array<double, 3>>& GetParameterVertices() const { return mParameterVertices; }

private:
    // The next line of the text (memory) or of the open file (read in blocks), without its line feed; false at
    // the end.
    bool NextPhysicalLine(std::string& out);
    bool ParseText(FbxScene* scene);
    bool ParseLine(FbxScene* scene, const char* keyword, char* rest, char* lineEnd);
    void OpenMaterialLibraries(const char* rest);
    void UseMaterial(FbxScene* scene, const char* rest);
    bool ReadMaterial(FbxScene* scene, const FbxText& name, MaterialEntry& entry);
    void ParseFace(const char* rest);
    bool ParseSurface(FbxScene* scene, const char* rest);
    bool BuildNodes(FbxScene* scene);
    FbxMesh* BuildGroupMesh(FbxScene* scene, Group& group, FbxNode* node);
    FbxNurbs* BuildNurbsSurface(FbxScene* scene, const Surface& surface, FbxNode* node);
    void Warn(const char* text);
    void ResetState();
    FbxText Folder() const;

    std::unique_ptr<FbxFileAccess> mFile; // an open file, read in blocks
    std::vector<char> mBlock;
    size_t mBlockPosition = 0;
    size_t mBlockEnd = 0;
    std::unique_ptr<char[]> mText; // or bytes given in memory, and a terminating 0
    size_t mTextSize = 0;          // without the 0
    std::vector<int32_t> mUVRemap;  // per texture vertex, its entry in the group's UVs (-1 none)
    bool mOpen = false;
    FbxText mFileName;
    // The name a stream gives, for messages only (mFileName is the material libraries' folder).
    FbxText mStreamName;
    // The file as refusals name it: the stream's name, else the path's file name.
    std::string ShownName() const;
    FbxStream* mStream = nullptr; // the stream read by OpenStream, asked for material libraries
    size_t mCursor = 0;
    int32_t mLineNumber = 0;

    FbxNameUniquifier mUniquifier;
    bool mReferenceNode = true;
    bool mMaterialsUsable = false;
    bool mTextureUsed = false;

    // Groups by name without regard to case (lower-case key), in that order.
    std::map<std::string, Group> mGroups;
    Group* mCurrentGroup = nullptr;
    FbxText mCurrentGroupName;
    int32_t mSmoothingGroup = 0;
    int32_t mCurrentMaterial = -1;
    std::vector<MaterialEntry> mMaterials;
    std::map<std::string, int32_t> mMaterialByName; // lower-case name -> entry

    // Open libraries (their parsed records, in "mtllib" order) and the ones given in memory by file name.
    std::vector<std::map<std::string, MaterialRecord>> mLibraries;
    std::map<std::string, std::string> mMemoryLibraries;

    int32_t mSurfaceType = eNoSurface;
    bool mRational = false;
    int32_t mDegreeU = 0, mDegreeV = 0;

    std::vector<FbxVec4d> mVertices;
    std::vector<std::array<double, 2>> mTextureVertices;
    std::vector<std::array<double, 3>> mNormals;
    std::vector<std::array<double, 3>> mParameterVertices;
    std::vector<int32_t> mRemap; // per file vertex, its control point in the group being built (-1 none)
};

// The registry entries: extension "obj", description "Alias OBJ (*.obj)".
class FbxExporter;
class FbxFileWriter;
class FbxFormatRegistry;
class FbxImporter;
class FbxIOSettings;
// Declare "Import|AdvOptGrp|FileFormat|Obj|ReferenceNode" and the writer's "Triangulate" and "Deformation" (all
// default true) in a settings object, unless already there. The reader and writer declare theirs in the settings
// they are given; a caller that wants to set one beforehand declares it with these.
void FillObjReaderSettings(FbxIOSettings& settings);
void FillObjWriterSettings(FbxIOSettings& settings);
FbxFileReader* CreateObjReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
FbxFileWriter* CreateObjWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);
bool RegisterObjReader(FbxFormatRegistry& registry, int& outFirst, int& outCount);
bool RegisterObjWriter(FbxFormatRegistry& registry, int& outFirst, int& outCount);

} // namespace Tessarine::fbx
