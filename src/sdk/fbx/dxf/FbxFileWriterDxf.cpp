// The DXF writer: the clone of the caller's scene, the gathering of meshes (triangulated, deformations baked,
// points in global space), the header, LTYPE and LAYER tables, the polyface entities, the colour numbers and the
// checked save through a temporary file.
#include "sdk/fbx/dxf/FbxFileWriterDxf.h"

#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/dxf/FbxDxfFormats.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"
#include "sdk/fbx/scene/FbxNameClash.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <unistd.h>

namespace Tessarine::fbx {

namespace {

// ---- text in the file's templates ----

void Line(std::string& out, const char* text)
{
    out += text;
    out += '\n';
}

// "   %d": three blanks and the number.
void IntLine(std::string& out, long long value, const char* lead = "   ")
{
    char buffer[32];
    // to_chars ignores the locale and writes no terminating null, so the text is appended up to
    // result.ptr. The longest 64-bit number takes 20 characters with its sign, well inside the
    // buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out += lead;
    out.append(buffer, result.ptr);
    out += '\n';
}

// "%lf": six decimals.
void DoubleLine(std::string& out, double value)
{
    // Fixed notation spells out every digit: the largest double has 309 digits before the point,
    // so with sign, point and six decimals it needs 317 characters. A buffer sized for ordinary
    // coordinates would make to_chars fail on such a value.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
    out += '\n';
}

void Lines(std::string& out, std::initializer_list<const char*> texts)
{
    for (const char* text : texts) Line(out, text);
}

// The colour number of a material: "DiffuseColor" times "DiffuseFactor" (1 when the material has none); black
// when it has no diffuse colour.
int MaterialColour(const FbxObject* material)
{
    // The zeros stand when the material is null or has no diffuse colour, and RgbToColorIndex
    // turns them into 250. The result is thus at least 1, which leaves 0 and -1 free for callers
    // to mean "no colour".
    double rgb[3] = {0.0, 0.0, 0.0};
    if (material) {
        const FbxObjectProperty colour = material->FindProperty("DiffuseColor");
        const FbxObjectProperty factorProperty = material->FindProperty("DiffuseFactor");
        const double factor = factorProperty.IsValid() ? factorProperty.GetDouble() : 1.0;
        if (colour.IsValid()) {
            colour.GetDouble3(rgb);
            // The factor darkens the colour before the lookup: (1, 0, 0) with factor 0.5 becomes
            // (0.5, 0, 0) and gives 14, where full red gives 1.
            for (double& channel : rgb) channel *= factor;
        }
    }
    return FbxFileWriterDxf::RgbToColorIndex(rgb[0], rgb[1], rgb[2]);
}

// The material's colour number at the index array's entry, or -1 when the entry or the material does not exist.
int IndexedMaterialColour(const FbxNode* node, const FbxLayerChannelArray* indices, int32_t entry)
{
    // A null node or index array is accepted here, so WriteMeshPolyline can pass on what it found
    // without testing it first.
    if (!node || !indices || entry < 0 || entry >= indices->GetCount()) return -1;
    int32_t index = -1;
    if (!indices->GetAt(entry, &index, kFbxInt32Type)) return -1;
    if (index < 0 || index >= node->GetMaterialCount()) return -1;
    const FbxObject* material = node->GetMaterial(index);
    // A null material must not reach MaterialColour, which would report black; -1 makes the caller
    // leave the colour pair out instead.
    return material ? MaterialColour(material) : -1;
}

} // namespace

// The file object exists from construction on, so the other methods use mFile without a null test
// and ask only whether it is open.
FbxFileWriterDxf::FbxFileWriterDxf(FbxManager& manager, int writerId, FbxErrorState* status)
    : FbxFileWriter(manager, writerId, status), mFile(std::make_unique<FbxFileAccess>())
{
}

// A writer destroyed between OpenFile and a finished save takes its temporary file with it.
FbxFileWriterDxf::~FbxFileWriterDxf() { CloseFile(); }

// ---- output file ----

bool FbxFileWriterDxf::OpenFile(const char* fileName)
{
    // Opening again gives up the earlier write: its temporary file is removed before the new paths
    // replace the old ones, since afterwards nothing would remember its name.
    if (HasOpenFile()) CloseFile();
    mPath = FbxPathTools::CleanFileName(fileName ? fileName : "");
    if (mPath.IsEmpty()) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    // The text is written beside the target and moved over it at the end: a failed write never leaves a
    // half-written file under the target's name, nor removes the file that was there.
    static std::atomic<unsigned> counter{0};
    // The process id keeps two processes apart and the atomic counter two writers in one process.
    // For a target "a.dxf", process 812 and the first open, the name is "a.dxf.~812-1.tmp". Being
    // in the target's own directory, it can be renamed over the target without a copy between file
    // systems.
    mTemporaryPath =
            mPath + FbxText((".~" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp").c_str());
    if (!mFile->OpenPath(mTemporaryPath.GetChars(), FbxFileAccess::ModeWrite, false)) {
        GetStatus().SetError(1, "File not opened");
        // Both paths are emptied so that HasOpenFile answers false and a later CloseFile has no
        // name to remove.
        mPath = "";
        mTemporaryPath = "";
        return false;
    }
    return true;
}

// Shared by CloseFile and, through it, the destructor and a repeated OpenFile. The stream is
// closed before its file is removed, and the emptied path makes a second call do nothing.
void FbxFileWriterDxf::DropTemporary()
{
    if (mFile->IsOpen()) mFile->Close();
    if (!mTemporaryPath.IsEmpty()) FbxFileTools::Remove(mTemporaryPath.GetChars());
    mTemporaryPath = "";
}

// After a successful SaveText the temporary path is already empty, so closing only forgets the
// target's name and the finished file stays.
bool FbxFileWriterDxf::CloseFile()
{
    DropTemporary();
    mPath = "";
    return true;
}

// The answer depends on the target path, not on the stream: it stays true after SaveText has
// closed the stream, until CloseFile empties the path.
bool FbxFileWriterDxf::HasOpenFile() const { return !mPath.IsEmpty(); }

// Runs as a chain in which each step needs the one before: write, error check, close, rename. The
// target is touched only by the final rename, so any earlier failure leaves it as it was. One
// OpenFile serves one save, because the temporary path is emptied on success and failure alike.
bool FbxFileWriterDxf::SaveText(const std::string& text)
{
    bool saved = mFile->IsOpen() && !mTemporaryPath.IsEmpty();
    if (saved) saved = mFile->Write(text.data(), text.size()) == text.size();
    if (saved) saved = mFile->GetError() == 0;
    // The close is attempted even after a failed write, so the stream doesn't stay open. Its
    // result counts, as buffered data may reach the disk only now, and a full disk can show up
    // here first.
    if (mFile->IsOpen() && !mFile->Close()) saved = false;
    if (saved) saved = FbxFileTools::Rename(mTemporaryPath.GetChars(), mPath.GetChars());
    if (!saved) {
        FbxFileTools::Remove(mTemporaryPath.GetChars());
        GetStatus().SetError(1, "Could not write file");
    }
    mTemporaryPath = "";
    return saved;
}

// ---- options ----

void FillDxfWriterSettings(FbxIOSettings& settings)
{
    const FbxObjectProperty group = DxfOptionGroup(settings, "Export");
    if (!group.IsValid()) return;
    const bool on = true;
    // The option is added only when it is missing; a value the caller has already set is kept.
    if (!settings.FindOption(FbxFileWriterDxf::kOptionDeformation).IsValid()) {
        settings.AddOption(group, "Deformation", FbxDataTypeHandle(FbxDataTypeIndex::Bool), "Deformation", &on);
    }
}

void FbxFileWriterDxf::SetOptionsObject(FbxIOSettings* settings)
{
    // The defaults go in before the base class receives the settings. Null settings are passed on
    // as they are, and WriteDocument then falls back to baking deformations.
    if (settings) FillDxfWriterSettings(*settings);
    FbxFileWriter::SetOptionsObject(settings);
}

// ---- the write ----

bool FbxFileWriterDxf::PrepareScene(FbxObject* scene)
{
    // The type test must come before the static_cast below, which checks nothing itself.
    if (!scene || !scene->Is(FbxScene::StaticClassId())) return false;
    FbxSceneNameConverter converter(static_cast<FbxScene*>(scene));
    converter.Convert(3);
    return true;
}

// Walks the clone depth first, a parent before its children, and adds at most one entry per node
// to mEntries. That order becomes the order of both the layers and the polylines in the file.
void FbxFileWriterDxf::GatherNode(FbxNode* node, FbxScene* scene,
                                  const std::map<const FbxObject*, const FbxObject*>& originals, bool deformation)
{
    if (!node) return;
    FbxNodeAttribute* attribute = node->GetNodeAttribute();
    if (attribute) {
        // The global transform of the caller's node (the clone lacks some pivot settings).
        auto original = originals.find(node);
        // The clone set holds its objects as const, hence the cast. A node with no recorded
        // original is evaluated on the clone itself.
        FbxNode* source = original != originals.end()
                                  ? const_cast<FbxNode*>(static_cast<const FbxNode*>(original->second))
                                  : node;
        // This one matrix serves twice: skin baking receives it, and the finished points are moved
        // to global space with it.
        const FbxAffineMatrix global = source->EvaluateGlobalTransform();

        // Deformations are baked into a copy of the untriangulated mesh's points (triangulation keeps them).
        std::vector<FbxVec4d> baked;
        // The copy is taken before Triangulate runs, while the mesh still has its shapes and
        // deformers at hand. Other attribute types leave it empty, and their points are then read
        // from the converted mesh.
        if (attribute->GetAttributeType() == int32_t(FbxAttributeType::Mesh)) {
            auto* mesh = static_cast<FbxMesh*>(attribute);
            const int32_t count = mesh->GetControlPointsCount();
            const FbxVec4d* points = static_cast<const FbxMesh*>(mesh)->GetControlPoints();
            if (points && count > 0) baked.assign(points, points + count);
            if (deformation && !baked.empty()) {
                // Shapes come before the skin: both work in place on the same array, so the skin
                // moves points that the shapes have already displaced.
                if (mesh->GetShapeCount() != 0) BakeBlendShapesIntoPoints(mesh, baked.data(), count);
                if (mesh->GetDeformerCount(1) > 0) BakeSkinIntoPoints(global, mesh, baked.data(), count);
            }
        }
        FbxMeshConversion conversion(scene->GetManager());
        FbxNodeAttribute* converted = conversion.Triangulate(attribute, true, false);
        // A mesh the triangulation refuses (one without control points) is still written, as it is: large polygons
        // become fans of triangles in the file.
        if (!converted && attribute->GetAttributeType() == int32_t(FbxAttributeType::Mesh)) converted = attribute;
        if (converted && converted->GetAttributeType() == int32_t(FbxAttributeType::Mesh)) {
            MeshEntry entry;
            entry.node = node;
            entry.name = node->GetName();
            for (char& c : entry.name) {
                // DXF is read as pairs of lines, a group code and then its value. A line break
                // inside a name would add a line and shift every pair after it.
                if (c == '\n' || c == '\r') c = '_';
            }
            entry.mesh = static_cast<FbxMesh*>(converted);
            const int32_t count = entry.mesh->GetControlPointsCount();
            const FbxVec4d* own = static_cast<const FbxMesh*>(entry.mesh)->GetControlPoints();
            // Baked points are matched to the converted mesh by index alone, so they are usable
            // only if triangulation kept the number of points. Otherwise the mesh's own points are
            // taken.
            const bool useBaked = int32_t(baked.size()) == count;
            entry.points.reserve(size_t(count) * 3);
            for (int32_t i = 0; i < count; ++i) {
                const FbxVec4d point = useBaked ? baked[size_t(i)] : own[i];
                // The fourth component is set to 1 whatever the control point carried, so that the
                // matrix's translation applies in full.
                const FbxVec4d world = global.TransformPoint(FbxVec4d(point.x, point.y, point.z, 1.0));
                // Stored flat as x, y, z: point i starts at index 3 * i, which WriteMeshPolyline
                // relies on when it divides the size by three.
                entry.points.insert(entry.points.end(), {world.x, world.y, world.z});
            }
            FbxNode* holder = entry.mesh->GetNode(0);
            const int32_t materials = holder ? holder->GetMaterialCount() : 0;
            // With several materials the last one colours the layer; without any, the null
            // argument gives black, number 250.
            entry.layerColour = MaterialColour(materials > 0 ? holder->GetMaterial(materials - 1) : nullptr);
            entry.visible = node->GetVisibility();
            mEntries.push_back(std::move(entry));
        } else if ((converted ? converted : attribute)->GetAttributeType() == int32_t(FbxAttributeType::NurbsSurface)) {
            // Reached only when no mesh came out of the conversion. A null result is judged by the
            // attribute's own type, so a surface that did become a mesh is not reported.
            ReportUnsupportedNurbs(node);
        }
    }
    // Children are visited even when this node has no attribute or was left out, so a plain group
    // node doesn't hide the meshes below it.
    for (int32_t i = 0; i < node->GetChildCount(false); ++i)
        GatherNode(node->GetChild(i), scene, originals, deformation);
}

void FbxFileWriterDxf::ReportUnsupportedNurbs(const FbxNode* node)
{
    // One entry of its own, made once; every NURBS node left out is one of its details.
    FbxUserNotification* target = GetManager().GetNotificationTarget();
    if (!target) return;
    target->AddEntry(kUnsupportedNurbsEntry, "Unsupported NURBS",
                     "The FBX plug-in does not support NURBS in DXF format. The following NURBS object(s) will not "
                     "be exported: ",
                     FbxNotificationEntry::eWarning);
    target->AddDetail(kUnsupportedNurbsEntry, node->GetName());
}

bool FbxFileWriterDxf::WriteDocument(FbxObject* document)
{
    if (!document) {
        GetStatus().SetError(1, "Invalid document handle");
        return false;
    }
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return false;
    }
    // OpenFile must have succeeded since the last save. The test stands before the clone, so a
    // call without a file costs no copy of the scene.
    if (!mFile->IsOpen() || mTemporaryPath.IsEmpty()) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    const FbxIOSettings* options = OptionsObject();
    mDeformation = options ? options->GetBoolOption(kOptionDeformation, true) : true;

    // Renaming, triangulation and baking happen on a clone: the caller's scene stays as it is.
    auto* original = static_cast<FbxScene*>(document);
    FbxCloneManager::CloneSet cloneSet;
    FbxObject* cloned = original->Clone(0, nullptr, &cloneSet);
    if (!cloned || !cloned->Is(FbxScene::StaticClassId())) {
        if (cloned) cloned->Destroy(true);
        GetStatus().SetError(1, "Could not prepare the scene for writing");
        return false;
    }
    auto* scene = static_cast<FbxScene*>(cloned);
    std::map<const FbxObject*, const FbxObject*> originals;
    for (const auto& [object, entry] : cloneSet) {
        // The clone set leads from original to clone, while GatherNode needs the way back, so the
        // pairs are turned round here. Objects that got no clone are skipped.
        if (entry.clone) originals[entry.clone] = object;
    }
    // Names must be converted before the gathering, because each entry copies its node's name and
    // the file uses it as layer name. The map above is keyed by address and is not affected by
    // renaming.
    PrepareScene(scene);

    mEntries.clear();
    FbxNode* root = scene->GetRootNode();
    if (root) {
        // The walk starts at the root's children, so the root itself never becomes a layer. With
        // no root or no meshes the file is still written, with an empty layer table and no
        // entities.
        for (int32_t i = 0; i < root->GetChildCount(false); ++i)
            GatherNode(root->GetChild(i), scene, originals, mDeformation);
    }

    // The whole text is built in memory and handed over in one piece, so SaveText can compare one
    // written size with one expected size.
    std::string out;
    Lines(out, {"999", "FBX AutoCAD (*.DXF) exporter",
                "  0", "SECTION",
                "  2", "HEADER",
                "  9", "$ACADVER",
                "  1", "AC1008",
                "  9", "$UCSORG",
                " 10", "0.0",
                " 20", "0.0",
                " 30", "0.0",
                "  9", "$UCSXDIR",
                " 10", "1.0",
                " 20", "0.0",
                " 30", "0.0",
                "  9", "$TILEMODE",
                " 70", "   1",
                "  9", "$UCSYDIR",
                " 10", "0.0",
                " 20", "1.0",
                " 30", "0.0",
                "  0", "ENDSEC"});
    // The single line type declared here is CONTINUOUS, the name every layer entry refers to;
    // renaming it means changing WriteLayerEntry as well.
    Lines(out, {"  0",  "SECTION", "  2",   "TABLES", "  0",        "TABLE", "  2",   "LTYPE", " 70",
                "   1", "  0",     "LTYPE", "  2",    "CONTINUOUS", " 70",   "   64", "  3",   "Solid line",
                " 72",  "   65",   " 73",   "   0",   " 40",        "0.0",   "  0",   "ENDTAB"});
    // The table's entry count is the number of entries that follow.
    Lines(out, {"  0", "TABLE", "  2", "LAYER", " 70"});
    IntLine(out, static_cast<long long>(mEntries.size()));
    for (const MeshEntry& entry : mEntries) WriteLayerEntry(out, entry);
    Lines(out, {"  0", "ENDTAB", "  0", "ENDSEC"});
    Lines(out, {"  0", "SECTION", "  2", "BLOCKS", "  0", "ENDSEC"});
    Lines(out, {"  0", "SECTION", "  2", "ENTITIES"});
    // Layers and polylines come from the same list and the same names, so each polyline refers to
    // a layer declared above.
    for (const MeshEntry& entry : mEntries) WriteMeshPolyline(out, entry);
    Lines(out, {"  0", "ENDSEC", "  0", "EOF"});

    // The entries hold bare pointers to nodes and meshes of the clone and must go before it is
    // destroyed. The text keeps no pointer into the scene, so the clone can be freed before the
    // save, whatever its outcome.
    mEntries.clear();
    scene->Destroy(true);
    return SaveText(out);
}

// Hiding works by sign alone: a red layer has 1 when visible and -1 when hidden. This needs a
// colour other than 0, which MaterialColour guarantees.
void FbxFileWriterDxf::WriteLayerEntry(std::string& out, const MeshEntry& entry) const
{
    Lines(out, {"  0", "LAYER", "  2", entry.name.c_str(), " 70", "   0", " 62"});
    // A layer switched off has a negative colour.
    IntLine(out, entry.visible ? entry.layerColour : -entry.layerColour);
    Lines(out, {"  6", "CONTINUOUS"});
}

// Writes one polyface: the POLYLINE header, the vertices that carry positions, the vertices that
// carry faces, then SEQEND. Faces name their corners by the running number of the position
// vertices, so these must come first, in the order of entry.points and with none skipped.
void FbxFileWriterDxf::WriteMeshPolyline(std::string& out, const MeshEntry& entry) const
{
    const FbxMesh* mesh = entry.mesh;
    const char* name = entry.name.c_str();
    const int32_t pointCount = int32_t(entry.points.size() / 3);
    const int32_t polygonCount = mesh->GetPolygonCount();
    FbxNode* holder = mesh->GetNode(0);
    const int32_t materialCount = holder ? holder->GetMaterialCount() : 0;
    int mapping = 0;
    const FbxLayerChannelArray* indices = nullptr;
    if (const FbxGeometryLayer* layer = mesh->GetLayer(0)) {
        if (const FbxMaterialChannel* materials = layer->GetMaterials()) {
            mapping = materials->GetMappingMode();
            indices = materials->GetIndexArray();
        }
    }
    // 0 stands for "no material" and can't be mistaken for a colour, since real numbers start at
    // 1. The last material is taken, as for the layer.
    const int meshColour = materialCount > 0 ? MaterialColour(holder->GetMaterial(materialCount - 1)) : 0;

    Lines(out, {"  0", "POLYLINE", "  8", name});
    if (materialCount > 0) {
        Line(out, " 62");
        IntLine(out, meshColour);
    }
    Lines(out, {" 66", "   1", " 10", "0.0", " 20", "0.0", " 30", "0.0", " 70", "   64", " 71"});
    IntLine(out, pointCount);
    Line(out, " 72");
    IntLine(out, polygonCount);

    for (int32_t i = 0; i < pointCount; ++i) {
        Lines(out, {"  0", "VERTEX", "  8", name});
        // With one material per vertex, the index array is read by point number. A point without a
        // valid material gets no colour pair of its own.
        if (mapping == FbxLayerChannel::eByVertice) {
            const int colour = IndexedMaterialColour(holder, indices, i);
            if (colour >= 0) {
                Line(out, " 62");
                IntLine(out, colour);
            }
        }
        Line(out, " 10");
        DoubleLine(out, entry.points[size_t(i) * 3]);
        Line(out, " 20");
        DoubleLine(out, entry.points[size_t(i) * 3 + 1]);
        Line(out, " 30");
        DoubleLine(out, entry.points[size_t(i) * 3 + 2]);
        // 192 is 128 + 64 and marks a vertex that holds a position; the face records below carry
        // 128 alone. Readers tell the two kinds apart by this flag.
        Lines(out, {" 70", "   192"});
    }

    for (int32_t p = 0; p < polygonCount; ++p) {
        int colour = -1;
        if (mapping == FbxLayerChannel::eByPolygon) {
            // An invalid material index leaves -1 and the face goes without a colour; the mesh
            // colour doesn't step in. It is used only for the other mappings.
            colour = IndexedMaterialColour(holder, indices, p);
        } else if (meshColour > 0) {
            colour = meshColour;
        }
        // The further triangles of a large polygon repeat a positive colour only.
        auto faceHeader = [&](bool further) {
            Lines(out, {"  0", "VERTEX", "  8", name});
            if (further ? colour > 0 : colour >= 0) {
                Line(out, " 62");
                IntLine(out, colour, further ? " " : "   ");
            }
            // A face record has no position of its own, so its coordinates are zeros and the
            // corner numbers that follow carry the content.
            Lines(out, {" 10", "0.0", " 20", "0.0", " 30", "0.0", " 70", "   128"});
        };
        // Vertex numbers are 1-based; a corner outside the mesh is written as 0.
        auto corner = [&](int32_t position) {
            const int32_t vertex = mesh->GetPolygonVertex(p, position);
            return vertex >= 0 && vertex < pointCount ? vertex + 1 : 0;
        };
        const int32_t size = mesh->PolygonSize(p);
        faceHeader(false);
        // Up to four corners fit one face record, under codes 71 to 74, and are written last
        // corner first. A triangle of vertices 4, 7, 9 gives 71 = 10, 72 = 8, 73 = 5.
        if (size <= 4) {
            for (int32_t j = 1; j <= size; ++j) {
                IntLine(out, 70 + j, " ");
                IntLine(out, corner(size - j));
            }
            continue;
        }
        // Larger polygons: a fan of triangles from the first corner, each written last corner first.
        for (int32_t c = 1; c + 1 < size; ++c) {
            // The first triangle uses the header already written above; each further one needs its
            // own. A pentagon runs c from 1 to 3 and gives the corner positions (2, 1, 0), (3, 2,
            // 0) and (4, 3, 0).
            if (c > 1) faceHeader(true);
            Line(out, " 71");
            IntLine(out, corner(c + 1));
            Line(out, " 72");
            IntLine(out, corner(c));
            Line(out, " 73");
            IntLine(out, corner(0));
        }
    }
    Lines(out, {"  0", "SEQEND"});
}

// ---- colour numbers ----

int FbxFileWriterDxf::RgbToColorIndex(double r, double g, double b)
{
    struct Exact {
        double r, g, b;
        int colour;
    };
    // These colours match only when all three channels are equal to the last bit. White gives 7,
    // but (0.99, 0.99, 0.99) misses the table and ends as grey 255.
    static const Exact kExact[] = {{1, 0, 0, 1},
                                   {1, 1, 0, 2},
                                   {0, 1, 0, 3},
                                   {0, 1, 1, 4},
                                   {0, 0, 1, 5},
                                   {1, 0, 1, 6},
                                   {1, 1, 1, 7},
                                   {0.502, 0.502, 0.502, 8},
                                   {0.753, 0.753, 0.753, 9},
                                   {0, 0, 0, 250}};
    for (const Exact& e : kExact) {
        if (r == e.r && g == e.g && b == e.b) return e.colour;
    }
    // Channels 0 red, 1 green, 2 blue: the largest (red first, then green on ties), then the larger of the other
    // two (the earlier channel on ties).
    const double value[3] = {r, g, b};
    int maxChannel = 2;
    if (r >= g && r >= b) maxChannel = 0;
    else if (g >= r && g >= b) maxChannel = 1;
    // The two remaining channels are taken in red, green, blue order. For (0.2, 0.9, 0.2) green is
    // the largest, red and blue tie, and red becomes the middle one.
    const int first = maxChannel == 0 ? 1 : 0;
    const int second = maxChannel == 2 ? 1 : 2;
    const int midChannel = value[first] >= value[second] ? first : second;
    const int minChannel = midChannel == first ? second : first;
    const double max = value[maxChannel], mid = value[midChannel], min = value[minChannel];
    // Black and colours without a positive channel (or not numbers) are the darkest grey.
    if (!(max > 0.0) || !std::isfinite(max) || !std::isfinite(mid) || !std::isfinite(min)) return 250;

    // The ratio of smallest to largest channel tells how grey the colour is, whatever its
    // brightness. Above 0.8 the hue is dropped and the average picks a grey: (0.5, 0.45, 0.45) has
    // ratio 0.9 and average about 0.467, giving 251.
    const double q = min / max;
    if (q > 0.8) {
        const double a = (max + mid + min) / 3.0;
        if (a < 0.4) return 250;
        if (a < 0.53) return 251;
        if (a < 0.66) return 252;
        if (a < 0.8) return 253;
        if (a < 0.93) return 254;
        return 255;
    }
    const double u = mid / max;
    // The middle ratio u lies between q and 1, and t is the length of that span. The tests below
    // cut it at 1/8, 3/8, 5/8 and 7/8, so the hue depends on where u falls in the span, not on its
    // plain value.
    const double t = 1.0 - q;
    // Hue bases per (max, mid) pair: red-green, red-blue, green-red, green-blue, blue-red, blue-green.
    auto pairIndex = [&]() {
        if (maxChannel == 0) return midChannel == 1 ? 0 : 1;
        if (maxChannel == 1) return midChannel == 0 ? 2 : 3;
        return midChannel == 0 ? 4 : 5;
    };
    // The tables hold the hues between a pure channel and an even mix of two. From red towards
    // green they run 10, 20, 30, 40, 50; from red towards blue 10, 240, 230, 220, 210. All three
    // must keep the order pairIndex returns.
    static const int kBase5[6] = {40, 220, 60, 120, 200, 140};
    static const int kBase3[6] = {30, 230, 70, 110, 190, 150};
    static const int kBase1[6] = {20, 240, 80, 100, 180, 160};
    int hue = 0;
    if (u > t * 7 * 0.125 + q) {
        // The two larger channels are nearly equal here, so the smallest one alone names the mix:
        // little blue gives 50, little red 130, little green 210.
        hue = minChannel == 2 ? 50 : (minChannel == 0 ? 130 : 210);
    } else if (u > t * 5 * 0.125 + q) {
        hue = kBase5[pairIndex()];
    } else if (u > t * 3 * 0.125 + q) {
        hue = kBase3[pairIndex()];
    } else if (u > t * 1 * 0.125 + q) {
        hue = kBase1[pairIndex()];
    } else {
        hue = maxChannel == 0 ? 10 : (maxChannel == 1 ? 90 : 170);
    }
    // Darker colours get a higher even step, and a smallest channel above a fifth of the largest
    // adds one. (0.8, 0.4, 0) gives 30 + 2 = 32; (0.9, 0.6, 0.3) gives 30 + 0 + 1 = 31. The sum
    // stays below the next hue, as step and addition reach 9 at most.
    int step = 8;
    if (max > 0.85) step = 0;
    else if (max > 0.6) step = 2;
    else if (max > 0.4) step = 4;
    else if (max > 0.2) step = 6;
    return hue + step + (q > 0.2 ? 1 : 0);
}

FbxFileWriter* CreateDxfWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    if (!manager) return nullptr;
    // The caller owns the returned writer. With an exporter, the writer is given that exporter's
    // status object; without one it gets null.
    return new FbxFileWriterDxf(*manager, formatIndex, exporter ? &exporter->GetStatus() : nullptr);
}

} // namespace Tessarine::fbx
