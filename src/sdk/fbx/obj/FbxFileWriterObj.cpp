/*
 * Exports a scene as OBJ text plus a companion MTL text, working on a clone of it. OpenFile checks
 * and keeps the destination path, and WriteDocument then does the whole export, so it refuses to
 * run before OpenFile has succeeded. Within it, PrepareGeometry converts the geometry and finds
 * out whether materials are in play, which decides if an MTL is started; WriteNode then walks the
 * tree and WriteMesh appends to both texts in memory. Vertex, texture-vertex and normal numbers
 * run on across meshes, so each mesh adds its starting number to its local indices. SaveText puts
 * the finished texts on disk at the end.
 */
#include "sdk/fbx/obj/FbxFileWriterObj.h"

#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/obj/FbxFileReaderObj.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"
#include "sdk/fbx/scene/FbxNameClash.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxMaterialRemapper.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "sdk/fbx/shading/FbxTexture.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Tessarine::fbx {

namespace {

const char* const kHeaderLines[] = {"# \n", "# Wavefront OBJ file\n", "# Created with Ruvezud FBX\n", "# \n"};
const char* const kMaterialHeaderLines[] = {"# \n", "# Wavefront material file\n", "# Created with Ruvezud FBX\n",
                                            "# \n"};

// The longest 64-bit value, sign included, takes 20 characters, so the buffer cannot overflow and
// the result's error code needs no check. to_chars also ignores the locale, so no digit grouping
// can slip into a face index.
void AppendInt(std::string& out, int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

// Writes one complete line: "v" with 1, 0.5 and -2 gives "v 1.000000 0.500000 -2.000000" and a
// line feed.
void AppendTriple(std::string& out, const char* keyword, double a, double b, double c)
{
    out += keyword;
    out += ' ';
    FbxFileWriterObj::AppendFixed(out, a);
    out += ' ';
    FbxFileWriterObj::AppendFixed(out, b);
    out += ' ';
    FbxFileWriterObj::AppendFixed(out, c);
    out += '\n';
}

// The index-th entry of an int index array, -1 outside it.
int32_t IndexAt(const FbxLayerChannelArray* array, int32_t index)
{
    // Callers pass slot -1 on purpose for mapping modes they don't handle, so a negative index is
    // an ordinary "nothing found" here.
    if (array == nullptr || index < 0 || index >= array->GetCount()) return -1;
    int32_t value = -1;
    if (!array->GetAt(index, &value, kFbxInt32Type)) return -1;
    return value;
}

// Which direct entry of an element a polygon corner uses: by the element's mapping and reference modes; -1 when
// the element gives none.
int32_t DirectIndexOf(const FbxLayerChannel* element, int32_t controlPoint, int32_t polygon, int32_t polygonVertex)
{
    if (element == nullptr) return -1;
    int32_t slot = -1;
    // First the mapping mode turns the corner into a slot, then the reference mode decides whether
    // that slot is the direct entry itself or a place in the index array. With mapping by control
    // point, a corner on point 5 has slot 5; if the index array holds 2 there, the result is 2.
    switch (element->GetMappingMode()) {
    case FbxLayerChannel::eByVertice:
        slot = controlPoint;
        break;
    case FbxLayerChannel::eByPolygonVertex:
        slot = polygonVertex;
        break;
    case FbxLayerChannel::eByPolygon:
        slot = polygon;
        break;
    case FbxLayerChannel::eAllSame:
        slot = 0;
        break;
    default:
        return -1;
    }
    int32_t index = slot;
    if (element->GetReferenceMode() != FbxLayerChannel::eDirect) index = IndexAt(element->GetIndexArray(), slot);
    const FbxLayerChannelArray* direct = element->GetDirectArray();
    // The result is checked against the direct array's size, so callers may use any non-negative
    // result as a subscript into a copy of that array without a further test.
    if (direct == nullptr || index < 0 || index >= direct->GetCount()) return -1;
    return index;
}

// The flag tells a missing property from one that is zero: a missing colour factor counts as 1,
// while a factor of zero must turn the colour black.
double PropertyDouble(const FbxObject* object, const char* name, bool& exists)
{
    const FbxObjectProperty property = object->FindProperty(name);
    exists = property.IsValid();
    return exists ? property.GetDouble() : 0.0;
}

// When the property is missing, the output keeps what the caller put in it, so callers set it to
// zeros first.
bool PropertyDouble3(const FbxObject* object, const char* name, double out[3])
{
    const FbxObjectProperty property = object->FindProperty(name);
    if (!property.IsValid()) return false;
    property.GetDouble3(out);
    return true;
}

} // namespace

void FbxFileWriterObj::AppendFixed(std::string& out, double value)
{
    // NaN and infinity would come out as words such as "nan" or "inf", which are not OBJ numbers,
    // so they are written as zero. The line still exists and the numbering of later entries holds.
    if (!std::isfinite(value)) value = 0.0;
    // The largest double has 309 digits before the point; with a sign, the point and six decimals
    // that makes 317 characters, so every finite value fits.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        out += "0.000000";
        return;
    }
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    // The test is made on the rounded text, so it catches negative zero as well as tiny negatives:
    // -0.0000001 rounds to "-0.000000" and is written without its sign.
    if (text == "-0.000000") text = "0.000000";
    out.append(text);
}

// Swaps the extension for ".mtl". For "out/car.v2.obj" the name has 10 characters with its last
// dot at 6, so the cut is 14 - (10 - 6) = 10 and the result is "out/car.v2.mtl". The dot is looked
// for in the file name alone, so a dot in a folder name is never cut at. A name that starts with
// its only dot counts as having no extension: ".obj" becomes ".obj.mtl".
FbxText FbxFileWriterObj::MaterialFileName(const char* objPath)
{
    const FbxText path(objPath);
    const FbxText name = FbxPathTools::GetFileName(path.GetChars(), true);
    const int dot = name.ReverseFindChar('.');
    const int cut = dot > 0 ? path.GetLength() - (name.GetLength() - dot) : path.GetLength();
    return path.Left(cut) + ".mtl";
}

FbxFileWriterObj::FbxFileWriterObj(FbxManager& manager, int writerId, FbxErrorState* status)
    : FbxFileWriter(manager, writerId, status)
{
}

FbxFileWriterObj::~FbxFileWriterObj() { CloseFile(); }

// Keeps no file handle: success means only that the path was accepted and stored. Nothing is
// written to the destination itself until WriteDocument saves the texts.
bool FbxFileWriterObj::OpenFile(const char* fileName)
{
    if (HasOpenFile()) CloseFile();
    if (fileName == nullptr || *fileName == '\0') {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    // The folder is created before the probe, because a temporary file cannot be made in a folder
    // that does not exist yet. A bare file name has no folder part and is probed in the current
    // one.
    const FbxText folder = FbxPathTools::GetFolderName(fileName);
    if (!folder.IsEmpty()) FbxPathTools::CreateFolder(folder.GetChars());
    // The destination must be writable: a probe file in its folder, removed at once.
    const FbxText probe = FbxPathTools::GenerateTempFileName(folder.IsEmpty() ? "." : folder.GetChars(), "objw");
    if (probe.IsEmpty() || FbxFileTools::IsReadOnly(fileName)) {
        // The probe may exist even though the destination was refused as read-only, so this path
        // has to delete it too.
        if (!probe.IsEmpty()) FbxFileTools::Remove(probe.GetChars());
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    FbxFileTools::Remove(probe.GetChars());
    mFileName = fileName;
    mOpen = true;
    return true;
}

// Has nothing to flush, since WriteDocument has already saved its texts, and may be called again
// on a closed writer. It clears the path, so another export needs a new OpenFile.
bool FbxFileWriterObj::CloseFile()
{
    mOpen = false;
    mFileName.Clear();
    return true;
}

// Changes the scene it is given in place, renaming objects and remapping materials over the whole
// tree, which is why WriteDocument hands it the clone. It has to run before PrepareGeometry and
// WriteMesh, which read the nodes' material lists and names.
bool FbxFileWriterObj::PrepareScene(FbxObject* object)
{
    if (object == nullptr || !object->Is(FbxScene::StaticClassId())) return false;
    auto* scene = static_cast<FbxScene*>(object);
    FbxSceneNameConverter(scene).Convert(3);
    FbxMaterialRemapper remapper(&GetManager(), nullptr);
    remapper.ConvertNodeTree(scene);
    return true;
}

// The export works on a copy, so the caller's scene has nothing to restore.
bool FbxFileWriterObj::RestoreScene(FbxObject*) { return false; }

void FbxFileWriterObj::SetOptionsObject(FbxIOSettings* settings)
{
    // The writer's options are declared before the base class takes the settings, so they already
    // exist when WriteDocument asks for them.
    if (settings != nullptr) FillObjWriterSettings(*settings);
    FbxFileWriter::SetOptionsObject(settings);
}

bool FbxFileWriterObj::SaveText(const FbxText& path, const std::string& text)
{
    // A temporary file beside the destination, renamed over it once complete.
    FbxText folder = FbxPathTools::GetFolderName(path.GetChars());
    if (folder.IsEmpty()) folder = ".";
    // The temporary file goes in the destination's own folder, so the rename stays on one volume
    // and does not turn into a copy.
    const FbxText temporary = FbxPathTools::GenerateTempFileName(folder.GetChars(), "objw");
    if (temporary.IsEmpty()) return false;
    FILE* file = FbxFileTools::OpenFile(temporary.GetChars(), "wb");
    bool ok = file != nullptr;
    // An empty text skips the write and still counts as success, leaving an empty file.
    if (ok && !text.empty()) ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can first show up here.
    // The file is closed even after a failed write.
    if (file != nullptr && std::fclose(file) != 0) ok = false;
    if (ok) ok = FbxFileTools::Rename(temporary.GetChars(), path.GetChars());
    // Covers a failed rename as well as a failed write, so no temporary file stays behind and an
    // existing destination is not replaced by a partial one.
    if (!ok) FbxFileTools::Remove(temporary.GetChars());
    return ok;
}

// The argument and the open path are checked before anything is cloned, so those refusals have
// nothing to release. After the clone is made, both success and a failed save run through the same
// clean-up before the status is set.
bool FbxFileWriterObj::WriteDocument(FbxObject* document)
{
    if (document == nullptr) {
        GetStatus().SetError(1, "Invalid document handle");
        return false;
    }
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return false;
    }
    if (!HasOpenFile()) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }

    // Triangulation, baking and renaming happen on a copy: the caller's scene stays as it was.
    FbxCloneManager::CloneSet cloneSet;
    FbxObject* cloned = static_cast<FbxScene*>(document)->Clone(0, nullptr, &cloneSet);
    if (cloned == nullptr || !cloned->Is(FbxScene::StaticClassId())) {
        if (cloned != nullptr) cloned->Destroy(true);
        GetStatus().SetError(1, "Could not prepare the scene for writing");
        return false;
    }
    auto* scene = static_cast<FbxScene*>(cloned);

    // All state of an earlier export is reset, so one writer can write several documents without
    // carrying over numbers, material entries or used names.
    mObjText.clear();
    mMtlText.clear();
    mMtlOpen = false;
    mMaterialsPresent = false;
    // OBJ indices count from 1, and these hold the number the next "v", "vt" or "vn" line will
    // get.
    mVertexNumber = mTextureVertexNumber = mNormalNumber = 1;
    mMaterials.clear();
    mUniquifier.Clear();
    mCopier = std::make_unique<FbxTextureFileCopier>(&GetManager(), mFileName.GetChars(), false);

    PrepareScene(scene);
    FbxIOSettings* options = OptionsObject();
    if (options != nullptr) FillObjWriterSettings(*options);
    // Without a settings object both options count as on.
    mTriangulate = options ? options->GetBoolOption(kObjTriangulateOption, true) : true;
    mDeformation = options ? options->GetBoolOption(kObjDeformationOption, true) : true;

    // Must come before the headers: it sets mMaterialsPresent, which decides whether the OBJ gets
    // an "mtllib" line and whether an MTL is written at all.
    PrepareGeometry(scene, scene->GetRootNode());
    for (const char* line : kHeaderLines) mObjText += line;
    if (mMaterialsPresent) {
        mMaterialFileName = MaterialFileName(mFileName.GetChars());
        mMtlOpen = true;
        for (const char* line : kMaterialHeaderLines) mMtlText += line;
        mObjText += "mtllib ";
        // Only the file name is written, without its folder, so the two files still find each
        // other when moved together.
        mObjText += FbxPathTools::GetFileName(mMaterialFileName.GetChars(), true).GetChars();
        mObjText += "\n\n";
        // Named "default"; its entry is made unique against the scene's materials like every other entry.
        mDefaultMaterial = FbxSurfaceMaterial::Create(&GetManager(), "default");
    }

    WriteNode(scene->GetRootNode());

    bool ok = true;
    // The MTL is saved first, and the OBJ only if that worked, so a new OBJ never names a library
    // that could not be written.
    if (mMtlOpen) ok = SaveText(mMaterialFileName, mMtlText);
    if (ok) ok = SaveText(mFileName, mObjText);
    // The default material belongs to this export and not to the cloned scene, so it is destroyed
    // separately, once no more text has to be made from it.
    if (mDefaultMaterial != nullptr) {
        mDefaultMaterial->Destroy(true);
        mDefaultMaterial = nullptr;
    }
    // The entries point at materials and textures of the clone and at the default material, so
    // they are dropped here and never outlive the scene destroyed below.
    mMaterials.clear();
    mMtlOpen = false;
    mObjText.clear();
    mMtlText.clear();
    mCopier.reset();
    scene->Destroy(true);
    if (!ok) {
        GetStatus().SetError(1, "Could not write file");
        return false;
    }
    return true;
}

void FbxFileWriterObj::PrepareGeometry(FbxScene* scene, FbxNode* root)
{
    if (root == nullptr) return;
    FbxMeshConversion converter(&GetManager());
    // An explicit stack replaces recursion, so a very deep node hierarchy cannot exhaust the call
    // stack.
    std::vector<FbxNode*> pending{root};
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        FbxNodeAttribute* attribute = node->GetNodeAttribute();
        if (attribute != nullptr
            && (attribute->Is(FbxMesh::StaticClassId()) || attribute->Is(FbxNurbs::StaticClassId())
                || attribute->Is(FbxNurbsSurface::StaticClassId()) || attribute->Is(FbxPatch::StaticClassId()))) {
            // Surfaces and patches go through the converter as well as meshes, because WriteNode
            // writes mesh attributes and nothing else.
            converter.Triangulate(attribute, true);
            if (node->GetMaterialCount() > 0) mMaterialsPresent = true;
            // The attribute is fetched from the node again, because the conversion may have put a
            // new one in place of the pointer read above.
            auto* geometry = static_cast<FbxGeometry*>(node->GetNodeAttribute());
            if (geometry != nullptr && geometry->Is(FbxGeometry::StaticClassId())
                && geometry->CountReferencedValues(0, kFbxLayerTextureDiffuse) > 0)
                mMaterialsPresent = true;
        }
        // Children are pushed last to first so that the first one is popped next. Nodes are thus
        // visited parent first and siblings in scene order.
        for (int32_t i = node->GetChildCount() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
    }
    (void)scene;
}

void FbxFileWriterObj::WriteNode(FbxNode* root)
{
    std::vector<FbxNode*> pending{root};
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        FbxNodeAttribute* attribute = node->GetNodeAttribute();
        // A node without a mesh adds no group, but its children are still visited.
        if (attribute != nullptr && attribute->Is(FbxMesh::StaticClassId()))
            WriteMesh(node, static_cast<FbxMesh*>(attribute));
        for (int32_t i = node->GetChildCount() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
    }
}

// Appends one group: its "v", "vt" and "vn" lines first, then the faces. The faces are built from
// the numbers taken at the start of each list, so the count of lines written must match the arrays
// the face indices refer to. The mesh itself is only read; baking and transforms act on copies.
void FbxFileWriterObj::WriteMesh(FbxNode* node, FbxMesh* mesh)
{
    std::string& out = mObjText;
    const FbxAffineMatrix global = node->EvaluateGlobalTransform();
    // Normals need the inverse transpose to stay perpendicular when the scale is uneven. Under a
    // scale of 2 along x, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised,
    // whereas the plain matrix would tilt it the wrong way to (2, 1, 0).
    FbxAffineMatrix normalMatrix = global.Inverse().Transposed();

    out += "g ";
    out += node->GetName();
    out += '\n';

    const int32_t pointCount = mesh->GetControlPointsCount();
    const FbxVec4d* sourcePoints = mesh->GetControlPoints();
    // A null point array gives an empty list instead of a copy from null.
    std::vector<FbxVec4d> points(sourcePoints, sourcePoints + (sourcePoints ? pointCount : 0));
    FbxGeometryLayer* layer0 = mesh->GetLayer(0);
    const FbxVec4dChannel* normals = layer0 ? layer0->GetNormals() : nullptr;
    std::vector<FbxVec4d> normalValues;
    if (normals != nullptr && normals->GetDirectArray() != nullptr) {
        const FbxLayerChannelArray* direct = normals->GetDirectArray();
        normalValues.resize(static_cast<size_t>(direct->GetCount()));
        for (int32_t i = 0; i < direct->GetCount(); ++i) direct->GetAt(i, &normalValues[static_cast<size_t>(i)], kFbxDouble4Type);
    }

    // Deformations baked into the copied points; normals given per control point follow by deforming
    // point + normal the same way.
    const bool deformed = mDeformation
            && (mesh->GetDeformerCount(FbxDeformer::eBlendShape) > 0 || mesh->GetDeformerCount(FbxDeformer::eSkin) > 0);
    if (deformed) {
        std::vector<FbxVec4d> tips;
        const bool normalsPerPoint = normals != nullptr && normals->GetMappingMode() == FbxLayerChannel::eByVertice;
        if (normalsPerPoint) {
            // A point whose normal cannot be found keeps its tip on the point itself, and the loop
            // that reads the tips back skips it.
            tips = points;
            for (int32_t i = 0; i < pointCount; ++i) {
                const int32_t n = DirectIndexOf(normals, i, 0, 0);
                if (n >= 0) {
                    tips[static_cast<size_t>(i)].x += normalValues[static_cast<size_t>(n)].x;
                    tips[static_cast<size_t>(i)].y += normalValues[static_cast<size_t>(n)].y;
                    tips[static_cast<size_t>(i)].z += normalValues[static_cast<size_t>(n)].z;
                }
            }
        }
        // Blend-shape targets are absolute positions: the normal tips move by the offsets their points moved by.
        const std::vector<FbxVec4d> rest = points;
        // Blend shapes go first and skinning second, so the skin acts on the shape already
        // blended.
        BakeBlendShapesIntoPoints(mesh, points.data(), pointCount);
        BakeSkinIntoPoints(global, mesh, points.data(), pointCount, FbxSkinMatrixSource::EvaluatedTransform);
        if (normalsPerPoint) {
            // The blend is run again on the undeformed points, because the main list has been
            // skinned by now and no longer shows the blend offsets alone. For a point at the
            // origin with normal (0, 1, 0), a blend that moves it to (0, 2, 0) moves its tip from
            // (0, 1, 0) to (0, 3, 0), so the normal keeps its direction.
            std::vector<FbxVec4d> shaped = rest;
            BakeBlendShapesIntoPoints(mesh, shaped.data(), pointCount);
            for (int32_t i = 0; i < pointCount; ++i) {
                tips[static_cast<size_t>(i)].x += shaped[static_cast<size_t>(i)].x - rest[static_cast<size_t>(i)].x;
                tips[static_cast<size_t>(i)].y += shaped[static_cast<size_t>(i)].y - rest[static_cast<size_t>(i)].y;
                tips[static_cast<size_t>(i)].z += shaped[static_cast<size_t>(i)].z - rest[static_cast<size_t>(i)].z;
            }
            BakeSkinIntoPoints(global, mesh, tips.data(), pointCount, FbxSkinMatrixSource::EvaluatedTransform);
            for (int32_t i = 0; i < pointCount; ++i) {
                const int32_t n = DirectIndexOf(normals, i, 0, 0);
                if (n < 0) continue;
                FbxVec4d& value = normalValues[static_cast<size_t>(n)];
                // The difference need not have length 1 after skinning; the loop that writes the
                // "vn" lines normalises it.
                value.x = tips[static_cast<size_t>(i)].x - points[static_cast<size_t>(i)].x;
                value.y = tips[static_cast<size_t>(i)].y - points[static_cast<size_t>(i)].y;
                value.z = tips[static_cast<size_t>(i)].z - points[static_cast<size_t>(i)].z;
            }
        }
    }

    const int64_t firstVertex = mVertexNumber;
    for (const FbxVec4d& point : points) {
        // OBJ has no node transforms, so points are written in world space. The fourth component
        // is set to 1 whatever the mesh stored, so that the translation applies in full.
        const FbxVec4d p = global.TransformPoint(FbxVec4d(point.x, point.y, point.z, 1.0));
        AppendTriple(out, "v", p.x, p.y, p.z);
        ++mVertexNumber;
    }

    // Texture vertices: the UV element's values, swapped when the mesh's texture says so; corners refer to them
    // through the element's mapping.
    const FbxUVChannel* uvs = layer0 ? layer0->GetUVs(kFbxLayerTextureDiffuse) : nullptr;
    const FbxTextureChannel* textures = layer0 ? layer0->GetTextures(kFbxLayerTextureDiffuse) : nullptr;
    const int64_t firstTextureVertex = mTextureVertexNumber;
    int32_t uvCount = 0;
    if (uvs != nullptr && uvs->GetDirectArray() != nullptr) {
        bool swap = false;
        const int32_t referenced = mesh->CountReferencedValues(0, kFbxLayerTextureDiffuse);
        if (referenced > 0) {
            // When several textures are referenced, the last one decides the swap for the whole
            // mesh, since the UV list is written once.
            const FbxObject* last = mesh->ReferencedTexture(referenced - 1, 0, kFbxLayerTextureDiffuse);
            if (last != nullptr && last->Is(FbxTexture::StaticClassId()))
                swap = static_cast<const FbxTexture*>(last)->GetSwapUV();
        }
        const FbxLayerChannelArray* direct = uvs->GetDirectArray();
        uvCount = direct->GetCount();
        for (int32_t i = 0; i < uvCount; ++i) {
            double uv[2] = {0.0, 0.0};
            direct->GetAt(i, uv, kFbxDouble2Type);
            out += "vt ";
            // With the swap on, the pair (0.25, 0.75) is written as "vt 0.750000 0.250000".
            AppendFixed(out, swap ? uv[1] : uv[0]);
            out += ' ';
            AppendFixed(out, swap ? uv[0] : uv[1]);
            out += '\n';
            ++mTextureVertexNumber;
        }
    }

    // Normals through the normal matrix, normalised.
    const int64_t firstNormal = mNormalNumber;
    // Every entry gets a line, even one that no face uses, so that an entry's index plus the first
    // number gives its line.
    for (const FbxVec4d& value : normalValues) {
        FbxVec4d n = normalMatrix.TransformPoint(FbxVec4d(value.x, value.y, value.z, 1.0));
        // TransformPoint adds the matrix's fourth row; for a direction only the 3x3 part counts.
        n.x -= normalMatrix.GetTranslation().x;
        n.y -= normalMatrix.GetTranslation().y;
        n.z -= normalMatrix.GetTranslation().z;
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A zero-length normal is written as zeros: dividing by its length would give NaN, and
        // leaving it out would shift all later normals.
        if (length > 0.0) n = n / length;
        AppendTriple(out, "vn", n.x, n.y, n.z);
        ++mNormalNumber;
    }

    // Materials: one per (material, texture) pair, named in "usemtl" whenever the pair changes.
    const FbxMaterialChannel* materialElement = layer0 ? layer0->GetMaterials() : nullptr;
    const int32_t materialCount = node->GetMaterialCount();
    const bool byPolygonMaterial = materialElement != nullptr
            && materialElement->GetMappingMode() != FbxLayerChannel::eAllSame && materialCount > 0;
    const bool byPolygonTexture = textures != nullptr && textures->GetMappingMode() != FbxLayerChannel::eAllSame;
    auto materialOf = [&](int32_t polygon) -> const FbxObject* {
        if (materialCount == 0) return mDefaultMaterial;
        // The last material of the node is the fallback when the mesh gives no usable index. With
        // three materials, an index of 5 or an unhandled mapping mode leads to entry 2.
        int32_t index = materialCount - 1;
        if (materialElement != nullptr) {
            const int32_t controlPoint = mesh->GetPolygonVertex(polygon, 0);
            const int32_t slot = materialElement->GetMappingMode() == FbxLayerChannel::eByPolygon ? polygon
                    : materialElement->GetMappingMode() == FbxLayerChannel::eByVertice               ? controlPoint
                    : materialElement->GetMappingMode() == FbxLayerChannel::eAllSame                 ? 0
                                                                                                     : -1;
            const int32_t found = IndexAt(materialElement->GetIndexArray(), slot);
            if (found >= 0 && found < materialCount) index = found;
        }
        return node->GetMaterial(index);
    };
    auto textureOf = [&](int32_t polygon) -> const FbxTexture* {
        if (textures == nullptr) return nullptr;
        const int32_t index = DirectIndexOf(textures, mesh->GetPolygonVertex(polygon, 0), polygon, 0);
        if (index < 0) return nullptr;
        const FbxObject* texture = mesh->ReferencedTexture(index, 0, kFbxLayerTextureDiffuse);
        return texture != nullptr && texture->Is(FbxTexture::StaticClassId()) ? static_cast<const FbxTexture*>(texture)
                                                                            : nullptr;
    };
    const int32_t polygonCount = mesh->GetPolygonCount();
    // A mesh with a texture but no material also counts; materialOf then supplies the default
    // material, and the texture goes into that pair's own MTL entry.
    const bool meshHasMaterials = materialCount > 0 || (textures != nullptr && mesh->CountReferencedValues(0, kFbxLayerTextureDiffuse) > 0);
    // Materials are named per polygon only if a mapping can differ between polygons. Otherwise one
    // "usemtl" before the first face covers the mesh.
    const bool perPolygon = mMaterialsPresent && meshHasMaterials && (byPolygonMaterial || byPolygonTexture);
    if (mMaterialsPresent && !perPolygon && polygonCount > 0) {
        // In OBJ a "usemtl" stays in force across groups, so a mesh without materials names the
        // default one; otherwise it would take on the material of the mesh before it.
        const FbxObject* material = meshHasMaterials ? materialOf(0) : mDefaultMaterial;
        const FbxTexture* texture = meshHasMaterials ? textureOf(0) : nullptr;
        if (material != nullptr) {
            out += "usemtl ";
            out += FindOrAddMaterial(material, texture).name.GetChars();
            out += '\n';
        }
    }

    const bool writeNormals = !normalValues.empty();
    const FbxObject* previousMaterial = nullptr;
    const FbxTexture* previousTexture = nullptr;
    bool first = true;
    for (int32_t p = 0; p < polygonCount; ++p) {
        if (perPolygon) {
            const FbxObject* material = materialOf(p);
            const FbxTexture* texture = textureOf(p);
            // Pairs are compared by pointer, so runs of polygons sharing both objects get a single
            // "usemtl" line.
            if ((first || material != previousMaterial || texture != previousTexture) && material != nullptr) {
                out += "usemtl ";
                out += FindOrAddMaterial(material, texture).name.GetChars();
                out += '\n';
            }
            previousMaterial = material;
            previousTexture = texture;
            first = false;
        }
        const int32_t size = mesh->PolygonSize(p);
        // The position of the polygon's first corner in the mesh-wide corner list; adding the
        // corner number gives the slot for data mapped by polygon vertex.
        const int32_t start = mesh->PolygonFirstVertexIndex(p);
        // A polygon names texture vertices and normals only when every corner has one that was written.
        bool withUVs = uvs != nullptr && uvCount > 0;
        bool withNormals = writeNormals;
        // The corners are checked in a pass of their own because all corners of an OBJ face must
        // have the same form, and once the first has been written it is too late to drop a part.
        for (int32_t c = 0; c < size; ++c) {
            const int32_t cp = mesh->GetPolygonVertex(p, c);
            if (withUVs && DirectIndexOf(uvs, cp, p, start + c) < 0) withUVs = false;
            if (withNormals && DirectIndexOf(normals, cp, p, start + c) < 0) withNormals = false;
        }
        out += 'f';
        for (int32_t c = 0; c < size; ++c) {
            const int32_t cp = mesh->GetPolygonVertex(p, c);
            out += ' ';
            // Control points count from 0 within the mesh. After an earlier mesh of 8 points the
            // first number is 9, so control point 3 is written as 12.
            AppendInt(out, firstVertex + cp);
            // This slash and the one before the normal give the four OBJ forms: "1" alone, "1/2"
            // with a texture vertex, "1//3" with a normal and "1/2/3" with both.
            if (withUVs || withNormals) out += '/';
            if (withUVs) AppendInt(out, firstTextureVertex + DirectIndexOf(uvs, cp, p, start + c));
            if (withNormals) {
                out += '/';
                AppendInt(out, firstNormal + DirectIndexOf(normals, cp, p, start + c));
            }
        }
        out += '\n';
    }
}

const FbxFileWriterObj::MaterialEntry& FbxFileWriterObj::FindOrAddMaterial(const FbxObject* material,
                                                                           const FbxTexture* texture)
{
    // The texture is part of the key because an MTL entry holds its own "map_Kd": one material
    // used with two textures needs two entries. The search is linear over the pairs met so far.
    for (const MaterialEntry& entry : mMaterials) {
        if (entry.material == material && entry.texture == texture) return entry;
    }
    MaterialEntry entry;
    entry.material = material;
    entry.texture = texture;
    // "usemtl" takes one word: blanks in the name become '_'.
    FbxText name(material->GetName());
    name.ReplaceAll(" ", "_");
    name.ReplaceAll("\t", "_");
    if (name.IsEmpty()) name = "material";
    // Runs after the blanks are replaced, since "red paint" and "red_paint" become the same word
    // only then.
    mUniquifier.MakeUnique(name);
    entry.name = name;
    mMaterials.push_back(entry);
    // Called only when a pair is new, so each pair gets exactly one "newmtl". The returned
    // reference should be used before the next call, because adding another entry may move the
    // stored ones; callers read the name at once.
    WriteMaterial(mMaterials.back());
    return mMaterials.back();
}

void FbxFileWriterObj::WriteMaterial(const MaterialEntry& entry)
{
    if (!mMtlOpen) return;
    std::string& out = mMtlText;
    out += "\nnewmtl ";
    out += entry.name.GetChars();
    out += '\n';
    if (entry.texture != nullptr && entry.texture->GetTextureUse() == 0
        && entry.texture->Is(FbxFileTexture::StaticClassId())) {
        const auto* file = static_cast<const FbxFileTexture*>(entry.texture);
        FbxText copied;
        // The copier fills in the name that goes into the MTL, which may differ from the texture's
        // own path.
        mCopier->CopyTextureFile(file->GetFileName(), &copied);
        out += "map_Kd ";
        out += copied.GetChars();
        out += '\n';
    }
    const FbxObject* material = entry.material;
    // MTL has no separate factor, so it is multiplied into the colour: (0.8, 0.4, 0.2) with a
    // factor of 0.5 is written as 0.4, 0.2, 0.1. A missing colour writes no line, and a missing
    // factor counts as 1.
    auto colour = [&](const char* keyword, const char* colourName, const char* factorName) {
        double value[3] = {0, 0, 0};
        if (!PropertyDouble3(material, colourName, value)) return;
        bool hasFactor = false;
        double factor = PropertyDouble(material, factorName, hasFactor);
        if (!hasFactor) factor = 1.0;
        AppendTriple(out, keyword, value[0] * factor, value[1] * factor, value[2] * factor);
    };
    auto transparency = [&]() {
        double colourValue[3] = {0, 0, 0};
        const bool hasColour = PropertyDouble3(material, "TransparentColor", colourValue);
        bool hasFactor = false;
        const double factor = PropertyDouble(material, "TransparencyFactor", hasFactor);
        // "Tr" is the transparency (what readers, ours included, take it for), "d" its complement, the opacity:
        // an opaque material must not come back fully transparent.
        const double mean = (colourValue[0] + colourValue[1] + colourValue[2]) / 3.0;
        // A white transparent colour with a factor of 0.25 gives "Tr 0.250000" and "d 0.750000".
        // If only one of the two properties exists, it is used alone; with neither, both lines are
        // left out.
        double value = 0.0;
        if (hasColour && hasFactor) value = mean * factor;
        else if (hasFactor) value = factor;
        else if (hasColour) value = mean;
        else return;
        out += "Tr ";
        AppendFixed(out, value);
        out += "\nd ";
        AppendFixed(out, 1.0 - value);
        out += '\n';
    };
    const bool phong = material->Is(FbxSurfacePhong::StaticClassId());
    const bool lambert = material->Is(FbxSurfaceLambert::StaticClassId());
    colour("Ka", "AmbientColor", "AmbientFactor");
    colour("Kd", "DiffuseColor", "DiffuseFactor");
    if (!lambert || phong) colour("Ks", "SpecularColor", "SpecularFactor");
    // In MTL, model 1 is diffuse shading without highlights and model 2 adds them. A material that
    // is Lambert but not Phong gets model 1 and no "Ks"; all others get model 2. Both tests are
    // needed, as a Phong material may also answer to the Lambert class.
    out += (lambert && !phong) ? "illum 1\n" : "illum 2\n";
    bool hasShininess = false;
    const double shininess = PropertyDouble(material, "ShininessExponent", hasShininess);
    if (hasShininess) {
        out += "Ns ";
        AppendFixed(out, phong ? shininess : shininess * 100.0);
        out += '\n';
    }
    transparency();
}

// ---- Registration (the reader's file registers both) ----

FbxFileWriter* CreateObjWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    // The writer takes the manager by reference, so a null one is refused before it is
    // dereferenced. The new writer is returned to the caller to own. With an exporter given, its
    // status object is passed on, so the writer's errors show up there.
    if (manager == nullptr) return nullptr;
    return new FbxFileWriterObj(*manager, formatIndex, exporter ? &exporter->GetStatus() : nullptr);
}

} // namespace Tessarine::fbx
