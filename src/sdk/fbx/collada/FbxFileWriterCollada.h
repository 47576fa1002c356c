#pragma once
// FbxFileWriterCollada: writes one FBX scene as a COLLADA 1.4.1 document. The document is built in memory as a
// libxml2 tree and saved as indented UTF-8. The exporter drives the writer like every other: creation through the
// format registry ("dae"), open, WriteDocument, close.
//
// The writer never changes the caller's scene: WriteDocument clones it, prepares the clone for COLLADA (names,
// pivots baked into the local transforms, camera and light orientation, materials moved to the nodes, a stand-in
// animation stack) and writes the clone, which it destroys afterwards. Element ids are unique for the whole file
// even when objects share a name; the "name" attributes keep the names. Numbers are written as the shortest text
// that reads back to the same value. The saved file is checked: a failed save (a full disk) is a failed write.
//
// Files:
//   FbxFileWriterCollada.cpp            creation, options, output file, Write flow, asset, libraries, saving
//   FbxFileWriterColladaNodes.cpp       visual scene, nodes, transforms, node instances
//   FbxFileWriterColladaSupport.cpp     images, effect parameter values, orientation pass, messages, text helpers,
//                                       element ids
//   FbxFileWriterColladaGeometry*.cpp   geometry, materials, cameras, lights, controllers (marked block below)
//   FbxFileWriterColladaAnimation*.cpp  animation (marked block below)

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/collada/FbxColladaFormats.h"
#include "sdk/fbx/io/FbxFileWriter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

struct _xmlNode;

namespace Tessarine::fbx {

class FbxAffineMatrix;
class FbxAnimCurve;
class FbxAnimLayer;
class FbxAnimStack;
class FbxCamera;
class FbxDocumentInfo;
class FbxExporter;
class FbxFileAccess;
class FbxFileTexture;
class FbxFormatRegistry;
class FbxGeometry;
class FbxIOSettings;
class FbxLight;
class FbxManager;
class FbxMatrix4x4;
class FbxMesh;
class FbxNode;
class FbxObject;
class FbxObjectProperty;
class FbxScene;
class FbxTexture;

// The libxml2 element type (xmlNode), named without pulling libxml2's headers into every user of the writer.
using ColladaXmlNode = ::_xmlNode;

class FbxFileWriterCollada : public FbxFileWriter {
public:
    // Option paths read by WriteDocument.
    static constexpr const char* kOptionTriangulate = "Export|AdvOptGrp|Collada|Triangulate";
    static constexpr const char* kOptionSingleMatrix = "Export|AdvOptGrp|Collada|SingleMatrix";
    static constexpr const char* kOptionFrameRate = "Export|AdvOptGrp|Collada|FrameRate";
    // The COLLADA 1.4.1 schema namespace.
    static constexpr const char* kColladaNamespace = "http://www.collada.org/2005/11/COLLADASchema";

    FbxFileWriterCollada(FbxManager& manager, int writerId, FbxErrorState* status = nullptr);
    ~FbxFileWriterCollada() override;

    // ---- The exporter's calls ----
    // Closes an open file first, stores the cleaned path, creates its folder and creates (truncates) the file.
    // Status 1 "File not opened" on failure (file name "").
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override;
    // Nothing: WriteDocument reads the options itself.
    void ApplyDefaultOptions() override {}
    // Writes the document (an FbxScene) to the open file's path. Status 1 "Invalid document handle" for null,
    // "Document not supported" for a document that is not a scene, "Could not write file" when the save fails.
    // The caller's scene is left as it was.
    bool WriteDocument(FbxObject* document) override;
    // Prepares the scene in place for the write (the scene WriteDocument hands it is its own clone).
    bool PrepareScene(FbxObject* scene) override;
    // Nothing to undo: the prepared scene is a clone. False, as the format's writers answer.
    bool RestoreScene(FbxObject* scene) override;
    // Adds the writer's options to the settings (FillColladaWriterSettings), then takes them.
    void SetOptionsObject(FbxIOSettings* settings) override;

    // ---- Options and per-write settings ----
    bool Triangulate() const { return m_triangulate; }
    bool SingleMatrix() const { return m_singleMatrix; }
    const FbxTickTime& SamplingPeriod() const { return m_samplingPeriod; }
    // The text written in "created" and "modified" instead of the current UTC time (for byte-identical files);
    // null or "" goes back to the clock.
    void SetTimeStamp(const char* text) { m_timeStamp = text ? text : ""; }

    // ---- Frame steps ----
    // The "asset" element as the root's first child (null when it cannot be made). Info may be null.
    ColladaXmlNode* WriteAssetElement(ColladaXmlNode* root, FbxDocumentInfo* info);
    // Attaches the libraries that exist after the asset element, in the file's order. True.
    bool ArrangeLibraries(ColladaXmlNode* assetElement);
    // The library element of that name ("library_geometries"...), created unattached on first use.
    ColladaXmlNode* GetLibrary(const char* libraryName);
    // The current UTC time "YYYY-MM-DDThh:mm:ssZ", or the injected stamp.
    FbxText TimeStampText() const;

    // ---- Visual scene, nodes, transforms ----
    // The "scene" element (unattached); fills "library_visual_scenes".
    ColladaXmlNode* WriteVisualScene(FbxScene* scene);
    ColladaXmlNode* WriteNodeTree(ColladaXmlNode* parent, FbxNode* node, int depth = 0);
    ColladaXmlNode* WriteNodeElement(ColladaXmlNode* parent, FbxNode* node);
    bool WriteNodeTransform(ColladaXmlNode* nodeElement, FbxNode* node);
    bool WriteNodeInstance(ColladaXmlNode* element, FbxNode* node);
    void WriteFrameRateExtra(ColladaXmlNode* extra, FbxScene* scene);
    void WriteTimeSpanExtra(ColladaXmlNode* extra, FbxScene* scene);
    // Sum of the clusters of the geometry's skin deformers (0 for null).
    static int SkinClusterCount(const FbxGeometry* geometry);

    // ---- Element ids (unique in the file) ----
    // The object's id: its "COLLADA_ID" text (nodes) or its name, made a valid XML id and numbered ("_1", "_2"...)
    // when another object already has it. The same object always gets the same id within one write.
    const FbxText& ObjectId(const FbxObject* object);
    // The id of an element derived from an object (ObjectId + suffix: "-lib", "Controller", "-lib-morph",
    // "-Pivot"...), unique in the file; the same pair gives the same id within one write.
    const FbxText& DerivedId(const FbxObject* object, const char* suffix);
    // A free id made from the wanted text (numbered when taken), recorded as taken.
    FbxText ReserveId(const char* wanted);
    // The object's name as a "name" attribute (an XML name: other ASCII bytes such as blanks and ':' become '_', a
    // leading digit gets a '_' before it); objects of equal names keep equal names. "" for null.
    static FbxText NameText(const FbxObject* object);
    static FbxText NameText(const char* name);

    // ---- Images, parameters, helpers ----
    // The image of the texture in "library_images" (one per image id); the image id.
    FbxText& WriteImageElement(FbxText& imageId, FbxTexture* texture);
    void WriteEffectParameterValue(const FbxObjectProperty& property, ColladaXmlNode* parent);
    // Pivot state of both sets active, +90 on post-rotation X of spot and directional lights, Y of cameras; depth
    // first from the node.
    static void AdjustCameraAndLightOrientation(FbxNode* node);
    // "ERROR: " / "Warning: " + text as a detail of the manager's notification entry 7 (nothing without a target).
    void ReportError(const char* text);
    void ReportWarning(const char* text);
    static FbxText& GetChannelName(int channel, FbxText& out);
    // libxml2 text and element helpers (no namespace object).
    static void SetAttributeText(ColladaXmlNode* element, const char* name, const char* value);
    static void SetAttributeText(ColladaXmlNode* element, const char* name, const FbxText& value);
    static ColladaXmlNode* AddTextElement(ColladaXmlNode* parent, const char* name, const char* value);
    static ColladaXmlNode* AddTextElement(ColladaXmlNode* parent, const char* name, const FbxText& value);
    static ColladaXmlNode* AddTextElement(ColladaXmlNode* parent, const char* name, double value);
    static ColladaXmlNode* AddTextElement(ColladaXmlNode* parent, const char* name, const FbxMatrix4x4& value);
    static ColladaXmlNode* AddEmptyElement(ColladaXmlNode* parent, const char* name);
    static FbxText ToText(int value);
    static FbxText ToText(double value);
    static FbxText ToText(const char* value) { return FbxText(value ? value : ""); }
    // Shortest round-trip text of the values separated by single blanks.
    static FbxText ToText(const double* values, int count);
    // The 16 values of a 4x4 matrix, rows 0 to 3, blank separated.
    static FbxText MatrixToText(const FbxMatrix4x4& matrix);
    static bool ReadMatrixProperty(const FbxObjectProperty& property, FbxMatrix4x4& out);
    static void FreeElement(ColladaXmlNode*& element);
    // "file://" + the path with its first '|' turned into ':', percent-encoded ('%', blanks, '#', '?' and bytes
    // outside printable ASCII), so that the reader's decoding gives the path back ("%41" stays "%41", not "A").
    static FbxText MakeFileUri(const char* path);

    // ---- State read by the steps ----
    FbxScene* Scene() const { return m_scene; }
    FbxAnimStack* ExportStack() const { return m_exportStack; }
    FbxAnimLayer* ExportLayer() const { return m_exportLayer; }
    bool Status() const { return m_status; }
    void SetStatus(bool status) { m_status = status; }
    FbxStringList& PendingControllerGeometries() { return *m_pendingGeometries; }
    const FbxText& FileName() const { return m_fileName; }

    // The steps of the other writer areas, one marked block each. The entry points listed are the calls the frame
    // and the node pass make; each area defines them in its own file and adds what else it needs inside its block.

    // --- wgeom: geometry, materials, cameras, lights, controllers ---
    // The "geometry" element of the node's mesh, appended to "library_geometries"; null on failure.
    ColladaXmlNode* WriteGeometryElement(FbxNode* node);
    // The camera (light) element of the node's attribute, appended to its library; null on failure.
    ColladaXmlNode* WriteCameraToLibrary(FbxNode* node);
    ColladaXmlNode* WriteLightToLibrary(FbxNode* node);
    // The scene's ambient light (when not black) as a light and a node of the visual scene.
    void WriteSceneAmbientLight(ColladaXmlNode* visualScene);
    // Drains the pending controller geometries into "library_geometries"; the target meshes are destroyed once
    // written. False ("Could not find geometry library") when geometries are pending but no library exists.
    bool WritePendingControllerGeometries();

    // Geometry. Ids: the geometry DerivedId(node, "-lib"); sources and "vertices" the node's ObjectId + "-POSITION",
    // "-Normal" i, "-UV" i, "-VERTEX_COLOR" i, "-VERTEX".
    // The "mesh" of the node's mesh with its polygon elements, materials, textures and controllers; null on failure.
    ColladaXmlNode* WriteMeshElement(FbxNode* node);
    // A "geometry" (not appended) with the given id holding the whole mesh as one polygon element.
    ColladaXmlNode* WriteGeometryFromMesh(FbxMesh* mesh, const FbxText& geometryId);
    ColladaXmlNode* WritePositionSource(ColladaXmlNode* meshElement, FbxMesh* mesh, const FbxText& base);
    // Normal, diffuse UV and vertex-colour sources of every layer, in that order; false when one cannot be made.
    bool WriteLayerSources(ColladaXmlNode* meshElement, FbxMesh* mesh, const FbxText& base);
    ColladaXmlNode* WriteNormalSource(ColladaXmlNode* meshElement, FbxMesh* mesh, const FbxText& base, int layer);
    ColladaXmlNode* WriteUVSource(ColladaXmlNode* meshElement, FbxMesh* mesh, const FbxText& base, int layer);
    ColladaXmlNode* WriteColorSource(ColladaXmlNode* meshElement, FbxMesh* mesh, const FbxText& base, int layer);
    ColladaXmlNode* WriteVerticesElement(ColladaXmlNode* meshElement, FbxMesh* mesh, const FbxText& base);
    // "triangles" (triangulate option and a triangle mesh) or "polylist" of the polygons of one material (all
    // polygons with `all`); every index written is checked against the source it addresses (0 and a warning
    // when it is outside).
    ColladaXmlNode* WritePolygonElement(ColladaXmlNode* meshElement, FbxMesh* mesh, const FbxText& symbol,
                                        int materialIndex, const FbxText& base, bool all);

    // Materials, effects and textures. Ids: the material's ObjectId, its effect that id + "-fx".
    // The "material" element of the material (made once, with its effect).
    ColladaXmlNode* WriteMaterialElement(class FbxSurfaceMaterial* material);
    ColladaXmlNode* WriteEffectElement(class FbxSurfaceMaterial* material, const FbxText& effectId);
    // The mesh's layer textures attached to the effects of the materials they belong to; false on failure.
    bool WriteMeshTextures(FbxMesh* mesh);
    bool AttachTextureToEffect(ColladaXmlNode* materialElement, const FbxFileTexture* texture,
                               const FbxText& imageId, int layer, int channel);
    ColladaXmlNode* WriteTextureElement(const FbxFileTexture* texture, const FbxText& reference, int layer);

    // Cameras and lights. Ids: the attribute's name, else node name + "-camera" / "-light" (made unique).
    ColladaXmlNode* WriteCameraElement(FbxNode* node);
    // Null node: the scene's ambient light ("SceneAmbient").
    ColladaXmlNode* WriteLightElement(FbxNode* node);

    // Ids of elements the animation channels target: the node's "camera" and "light" elements (the attribute's
    // name, else the node's id + "-camera" / "-light") and its morph's weights source (the morph's id +
    // "-weights"). Empty when the node has no such attribute.
    FbxText CameraElementId(FbxNode* node);
    FbxText LightElementId(FbxNode* node);
    FbxText MorphWeightsSourceId(FbxNode* node);

    // Controllers. Ids: DerivedId(node, "Controller") for the skin, DerivedId(node, "-lib-morph") for the morph.
    bool WriteSkinController(FbxGeometry* geometry);
    bool WriteMorphController(FbxGeometry* geometry);
    // The base's control points, polygons and layers copied into the new mesh (normals only when the base has
    // them).
    void CopyMeshForMorphTarget(FbxMesh* target, FbxMesh* base);
    // The node whose mesh is being written: its controllers take their ids from it (a mesh under several nodes
    // gets a controller per node). Null outside WriteMeshElement.
    FbxNode* m_meshNode = nullptr;

    // --- end wgeom ---

    // --- wanim: animation ---
    // The animation pass from the node (the scene's root node): "library_animations".
    bool WriteAnimations(FbxNode* node);
    // Whether "Lcl Translation" / "Lcl Rotation" / "Lcl Scaling" (one rotation channel: 0 X, 1 Y, 2 Z) has a curve
    // with keys on the export layer.
    bool IsTranslationAnimated(FbxNode* node);
    bool IsRotationAnimated(FbxNode* node);
    bool IsScalingAnimated(FbxNode* node);
    bool IsRotationChannelAnimated(FbxNode* node, int channel);
    // The most samples one sampled matrix animation holds.
    static constexpr int64_t kMaxMatrixSamples = 100000;
    // The step (ticks) at which a span is sampled: the period, 1/30 s when the period is no positive time, or a
    // longer step when the span needs more than kMaxMatrixSamples samples (widened then set).
    static int64_t MatrixSamplingStep(int64_t start, int64_t stop, int64_t period, bool* widened = nullptr);
    // One node's channels: transforms (decomposed curves into "library_animations", or a sampled matrix into the
    // node's element), visibility, light, camera and blend-shape channels. True.
    bool WriteNodeAnimation(FbxNode* node, ColladaXmlNode* animation);
    void WriteMatrixAnimation(FbxNode* node, ColladaXmlNode* animation);
    // Reserves base + "-input", "-output", "-interpolation", "-intan", "-outtan"; false when one was taken.
    bool ReserveDerivedIds(const FbxText& base);
    void WriteCameraAnimation(FbxNode* node, ColladaXmlNode* animation, const FbxText& cameraId);
    // One property curve as an <animation> in the element: values divided by 100 for percent and morph channels,
    // one-value tangents; the channel targets targetId/name[.sub] (the node, light or camera element), or, for
    // morph weights, targetId(sub) with targetId the morph's weights source. Nothing for an empty targetId. True.
    bool WritePropertyAnimation(ColladaXmlNode* animation, const FbxText& targetId, FbxAnimCurve* curve,
                                const char* name, const char* sub, bool morph, bool percent);
    // The focal-length curve's keys as field-of-view keys of the camera into `fov` (user tangents converted).
    static void ConvertFocalLengthCurveToFov(FbxAnimCurve* fov, FbxAnimCurve* focal, const FbxCamera* camera);
    // --- end wanim ---

private:
    // Clears the per-write state (libraries, ids, pending list) so that one writer serves several writes.
    void ResetWriteState();
    // Frees the libraries no document took and forgets them all; called before the document that holds the
    // others is freed, so that no pointer outlives its node.
    void ReleaseLibraries();
    bool SaveDocument(ColladaXmlNode* root);

    std::unique_ptr<FbxFileAccess> m_file;
    FbxText m_fileName;
    bool m_status = false;
    FbxScene* m_scene = nullptr;
    FbxAnimStack* m_exportStack = nullptr;
    FbxAnimLayer* m_exportLayer = nullptr;
    ColladaXmlNode* m_libraryAnimations = nullptr;
    ColladaXmlNode* m_libraryCameras = nullptr;
    ColladaXmlNode* m_libraryControllers = nullptr;
    ColladaXmlNode* m_libraryGeometries = nullptr;
    ColladaXmlNode* m_libraryImages = nullptr;
    ColladaXmlNode* m_libraryLights = nullptr;
    ColladaXmlNode* m_libraryMaterials = nullptr;
    ColladaXmlNode* m_libraryEffects = nullptr;
    ColladaXmlNode* m_libraryVisualScenes = nullptr;
    std::unique_ptr<FbxStringList> m_pendingGeometries;
    bool m_triangulate = false;
    bool m_singleMatrix = false;
    FbxTickTime m_samplingPeriod;
    FbxText m_timeStamp;
    // Ids of this write: per object, per (object, suffix), and every id given out.
    std::map<const FbxObject*, FbxText> m_objectIds;
    std::map<std::pair<const FbxObject*, std::string>, FbxText> m_derivedIds;
    std::set<std::string> m_usedIds;
};

// Adds the writer's options ("Export|AdvOptGrp|Collada|Triangulate", "SingleMatrix", "FrameRate", with their
// defaults) to the settings, unless they are there. The writer does it when it is handed the settings; a caller
// that sets the options before opening a file calls it first.
void FillColladaWriterSettings(FbxIOSettings& settings);

} // namespace Tessarine::fbx
