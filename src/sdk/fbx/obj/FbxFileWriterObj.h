#pragma once
// The Wavefront OBJ writer: writes every mesh of a scene (NURBS surfaces and patches tessellated, all geometry
// triangulated) as an OBJ group in world space with its vertices, texture coordinates, normals and faces, and the
// materials it meets into an MTL file beside the OBJ file (same base name, extension ".mtl"), copying diffuse
// texture files next to it.
//
// The export works on a copy of the caller's scene: triangulation, baked deformations and renamed materials never
// reach the caller's objects. Both files are written to temporary files in the destination folder and renamed over
// the destination at the end, so a failed write leaves an existing file as it was. Numbers are printed with
// std::to_chars, never through the C locale.

#include "sdk/fbx/core/FbxNameUniquifier.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxAffineMatrix;
class FbxIOSettings;
class FbxMesh;
class FbxNode;
class FbxObject;
class FbxScene;
class FbxSurfaceMaterial;
class FbxTexture;
class FbxTextureFileCopier;

inline constexpr const char* kObjTriangulateOption = "Export|AdvOptGrp|FileFormat|Obj|Triangulate";
inline constexpr const char* kObjDeformationOption = "Export|AdvOptGrp|FileFormat|Obj|Deformation";

class FbxFileWriterObj : public FbxFileWriter {
public:
    FbxFileWriterObj(FbxManager& manager, int writerId, FbxErrorState* status = nullptr);
    ~FbxFileWriterObj() override;

    // ---- The writer interface ----
    // Creates the folder of the name and checks that a file can be written there; the OBJ and MTL texts are
    // written by WriteDocument.
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override { return mOpen; }
    void ApplyDefaultOptions() override {}
    bool WriteDocument(FbxObject* document) override;
    // Name conversion and materials to layer form, on the copy WriteDocument exports.
    bool PrepareScene(FbxObject* scene) override;
    // Nothing: the export changes only its own copy of the scene. False, as the exporter expects of this writer.
    bool RestoreScene(FbxObject* scene) override;
    // Declares the writer's options ("Triangulate", "Deformation") in the settings before keeping them.
    void SetOptionsObject(FbxIOSettings* settings) override;

    // The MTL file's path for an OBJ path: the same folder and base name, extension ".mtl" (a name without
    // extension gets ".mtl" appended).
    static FbxText MaterialFileName(const char* objPath);
    // "%lf" without the locale: fixed notation, six decimals ("-0.000000" prints as "0.000000").
    static void AppendFixed(std::string& out, double value);

private:
    struct MaterialEntry {
        const FbxObject* material = nullptr;
        const FbxTexture* texture = nullptr;
        FbxText name;
    };

    void PrepareGeometry(FbxScene* scene, FbxNode* node);
    void WriteNode(FbxNode* node);
    void WriteMesh(FbxNode* node, FbxMesh* mesh);
    const MaterialEntry& FindOrAddMaterial(const FbxObject* material, const FbxTexture* texture);
    void WriteMaterial(const MaterialEntry& entry);
    bool SaveText(const FbxText& path, const std::string& text);

    bool mOpen = false;
    FbxText mFileName;
    FbxText mMaterialFileName;
    bool mTriangulate = true;
    bool mDeformation = true;
    bool mMaterialsPresent = false;
    int64_t mVertexNumber = 1;
    int64_t mTextureVertexNumber = 1;
    int64_t mNormalNumber = 1;
    std::string mObjText;
    std::string mMtlText;
    bool mMtlOpen = false;
    FbxSurfaceMaterial* mDefaultMaterial = nullptr;
    std::vector<MaterialEntry> mMaterials;
    FbxNameUniquifier mUniquifier;
    std::unique_ptr<FbxTextureFileCopier> mCopier;
};

} // namespace Tessarine::fbx
