#pragma once
// The COLLADA 1.4 reader: parses one document with libxml2 (from a path, a file object, a stream or memory) and
// fills a scene with nodes, node attributes, geometry, deformers, materials, textures, poses, animation stacks and
// curves.
//
// The flow: opening parses the document and reads <asset> and <library_animation_clips>; Read sets the scene's
// ambient colour, unit, axes and document information, indexes the animation channels and sources, indexes the
// items of the nine libraries by id, and walks <scene> -> <instance_visual_scene> -> <visual_scene>. Library items
// are built on demand, the first time something refers to them, through ResolveElement.
//
// Parsing is guarded: the network is never used, a document that declares entities is refused, nesting deeper
// than kColladaMaxDepth is refused, and large text nodes (big float arrays) are kept. Numbers are read with the
// locale-free parser of ColladaText.h; the C locale is never touched.

#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/collada/ColladaParamScope.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileReader.h"

#include <libxml/tree.h>

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxAnimLayer;
class FbxCamera;
class FbxDocumentInfo;
class FbxFileAccess;
class FbxGlobalSettings;
class FbxLight;
class FbxNode;
class FbxObject;
class FbxScene;
class FbxSurfaceMaterial;
class FbxTakeRecord;
class FbxFileTexture;
class FbxObjectProperty;
class ColladaElement;
class ColladaAnimationElement;
class ColladaParamScope;

// One library and the element name of its items.
struct ColladaLibraryPair {
    const char* library;
    const char* item;
};

// The nine libraries in the order the element index is filled.
inline constexpr ColladaLibraryPair kColladaLibraryEffects{"library_effects", "effect"};
inline constexpr ColladaLibraryPair kColladaLibraryMaterials{"library_materials", "material"};
inline constexpr ColladaLibraryPair kColladaLibraryImages{"library_images", "image"};
inline constexpr ColladaLibraryPair kColladaLibraryGeometries{"library_geometries", "geometry"};
inline constexpr ColladaLibraryPair kColladaLibraryControllers{"library_controllers", "controller"};
inline constexpr ColladaLibraryPair kColladaLibraryLights{"library_lights", "light"};
inline constexpr ColladaLibraryPair kColladaLibraryCameras{"library_cameras", "camera"};
inline constexpr ColladaLibraryPair kColladaLibraryNodes{"library_nodes", "node"};
inline constexpr ColladaLibraryPair kColladaLibraryAnimations{"library_animations", "animation"};
inline constexpr ColladaLibraryPair kColladaLibraries[] = {
        kColladaLibraryEffects, kColladaLibraryMaterials, kColladaLibraryImages,
        kColladaLibraryGeometries, kColladaLibraryControllers, kColladaLibraryLights,
        kColladaLibraryCameras, kColladaLibraryNodes, kColladaLibraryAnimations};

// An indexed library item: its element, the object built from it (null until built) and every object built from
// it (a geometry can give a mesh and line objects).
struct ColladaIndexEntry {
    xmlNodePtr element = nullptr;
    FbxObject* object = nullptr;
    std::vector<FbxObject*> objects;
};

// One <animation_clip>: its id, the ids of the animations it instances, and its layer (null until first used).
struct ColladaClipRecord {
    FbxText id;
    std::set<FbxText> animations;
    FbxAnimLayer* layer = nullptr;
};

class FbxFileReaderCollada : public FbxFileReader {
public:
    // The status record is the caller's and outlives the reader (null: the reader's own).
    FbxFileReaderCollada(FbxManager& manager, int readerId, FbxErrorState* status = nullptr);
    ~FbxFileReaderCollada() override;

    // ---- The reader interface ----
    // Reads the object's bytes from its current position to its end and parses them.
    bool OpenFileObject(FbxFileAccess* file) override;
    // Reads the stream to its end and parses the bytes.
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool OpenFileName(const char* fileName) override { return OpenFile(fileName); }
    bool CloseFile() override;
    bool HasOpenFile() const override;
    // Nothing to read: no option changes how a COLLADA document is read.
    bool GetReadOptions(bool) override { return true; }
    bool Read(FbxObject* document) override;
    // False before a document was opened; else the document's axes and unit.
    bool QueryAxisAndUnit(FbxFileAxisConvention* axes, FbxFileUnitScale* unit) override;
    FbxObject* HeaderSceneInfo() override;
    // One take per <animation_clip>, named after the clip's id.
    FbxDynArray<FbxTakeRecord*>* HeaderTakeList() override { return &mTakeList; }
    bool AcceptsStreams() const override { return true; }

    // ---- Opening ----
    // Opens and parses the file at the path; the path's folder is the base of relative image paths.
    bool OpenFile(const char* path);
    // Parses a document held in memory (the caller keeps the bytes). The file name, when given, is the base of relative image paths.
    bool OpenMemory(const void* bytes, size_t size, const char* fileName = nullptr);

    // ---- The passes of a read (also used by the builders) ----
    bool ReadDocument(FbxScene* scene, xmlNodePtr root);
    // Warns about versions outside 1.4.x; never fails.
    void CheckVersion(const char* version);
    void ReadAsset(xmlNodePtr asset, FbxGlobalSettings* settings, FbxDocumentInfo* info);
    // The clips of <library_animation_clips>: a clip record and a take record each.
    void ReadAnimationClips(xmlNodePtr library);
    void IndexLibraries();
    // Every child of the root of that name ("library_geometries"), in document order: a document may hold any
    // number of libraries of a kind.
    ColladaElementList GetLibraries(const char* library) const;
    bool ReadSceneElement(xmlNodePtr root);
    // The object built from the item of that id: built on first use (library nodes anew at every call); null
    // with an error when no item has the id, null when it cannot be built.
    FbxObject* ResolveElement(const ColladaLibraryPair& library, const char* id);
    FbxObject* BuildLibraryElement(const ColladaLibraryPair& library, xmlNodePtr element);
    // The index entry of the id, or null.
    ColladaIndexEntry* FindIndexEntry(const char* id);
    // "ERROR: " / "Warning: " + text to the manager's notification report (dropped without one); the status is
    // not touched.
    void PostError(const char* text);
    void PostWarning(const char* text);
    // Status 1 "Corrupted data structure": the file holds counts or indices that do not fit its data. The message
    // goes on to name the file, the element's path (ancestors with their ids) and line, and `why`.
    void SetCorrupted(xmlNodePtr element, const char* why);
    // The file's name as messages give it: the path opened, else the name the stream knows.
    std::string ShownName() const;
    // The element's path (ancestors with their ids) and line, as a refusal's place:
    // "/COLLADA/library_geometries/geometry "Cube-mesh"/mesh/triangles at line 12"; Place adds the file.
    static FbxPlace ElementAt(xmlNodePtr element);
    FbxPlace Place(xmlNodePtr element) const;
    // The error for a token of an element's text that is no number: it names the token, the element (and its id)
    // and the line the token stands on. `text` is the element's text (or the text node holding the token) and
    // `at` points into it, at or inside the token; `textLine` is the line `text` starts on.
    void PostBadNumber(xmlNodePtr element, const char* text, const char* at, long textLine);

    // Data of the document that the reader leaves out (primitives it does not read, instances it does not
    // resolve). Each kind is counted over the whole read and posted once, as one warning, when the read ends:
    //   "COLLADA: <count> <element> <unit> <owner kind> "<owner>", ... not read: <reason>"
    // The kind is the element; the units and owner kinds come in singular and plural. At most three owners are
    // named, then how many more.
    struct LossWords {
        const char* element;
        const char* unit;
        const char* units;
        const char* ownerKind;
        const char* ownerKinds;
        const char* reason;
    };
    void NoteLoss(const LossWords& words, const FbxText& owner, int count = 1);
    // Posts the losses noted so far and forgets them.
    void PostLosses();

    // ---- Built by the areas of the reader (declared here, defined in their files) ----
    // Visual scene and nodes.
    bool BuildVisualScene(xmlNodePtr visualScene, FbxScene* scene);
    FbxNode* BuildNode(xmlNodePtr node);
    FbxObject* BuildLight(xmlNodePtr light);
    FbxObject* BuildCamera(xmlNodePtr camera);
    // Materials, effects and images.
    FbxObject* BuildMaterial(xmlNodePtr material);
    FbxObject* BuildEffect(xmlNodePtr effect);
    FbxObject* BuildImage(xmlNodePtr image);
    // Animation channels and sources by target and id.
    void IndexAnimationTargets(xmlNodePtr root);

    // ---- State (read by the tests and the areas' builders) ----
    xmlNodePtr GetRoot() const { return mRoot; }
    FbxScene* GetScene() const { return mScene; }
    const FbxText& GetFileName() const { return mFileName; }
    FbxGlobalSettings* GetFileSettings() const { return mFileSettings; }
    FbxDocumentInfo* GetDocumentInfo() const { return mDocumentInfo; }
    FbxAnimLayer* GetDefaultLayer() const { return mDefaultLayer; }
    const std::map<FbxText, ColladaIndexEntry>& GetElementIndex() const { return mElementIndex; }
    const std::vector<ColladaClipRecord>& GetClips() const { return mClips; }

    // --- rnodes: visual scene, nodes, transforms, cameras, lights ---
    // The most nodes one read builds as copies of library nodes. <instance_node> copies a library node at every
    // use, so a chain of library nodes that each instance the next one twice asks for 2^n nodes; beyond the limit
    // nothing more is copied and the file is corrupted. (Nodes written out in the document are bounded by its size;
    // nesting, through <node> and <instance_node> together, by kColladaMaxDepth.)
    static constexpr int kColladaMaxInstancedNodes = 50000;
    // False for the ids of the default camera views ("persp", "top", ...), whose nodes are not imported.
    bool AcceptNodeId(const char* id);
    // The scene's display layer of that name, made when the scene has none; null for an empty name.
    class FbxDisplayLayer* FindOrCreateDisplayLayer(const char* name);
    // The <extra> techniques of other exporters on the visual scene and on a node; each answers true.
    bool ReadVisualSceneMax3dExtra(xmlNodePtr technique, FbxScene* scene);
    bool ReadVisualSceneFcolladaExtra(xmlNodePtr technique, FbxScene* scene);
    bool ReadVisualSceneMayaExtra(xmlNodePtr technique, FbxScene* scene);
    bool ReadNodeFcolladaExtra(xmlNodePtr technique, FbxNode* node);
    bool ReadNodeXsiExtra(xmlNodePtr technique, FbxNode* node);
    bool ReadNodeFbxExtra(xmlNodePtr technique, FbxNode* node);
    // The node's transform elements onto the node; false after an element that is no child a node may have.
    bool ApplyTransforms(xmlNodePtr nodeElement, FbxNode* node);
    // The <rotate> into the Euler angles (degrees); answers the axis index (0 X, 1 Y, 2 Z; 0 for other axes). Any
    // other axis is normalised first; a zero axis turns nothing.
    int ReadRotateAngles(xmlNodePtr rotate, FbxVec4d& angles);
    // The rotation order of pivot set 0 from the plain rotations' axes, gathered last element first.
    void AssignRotationOrderFromAxes(FbxNode* node, const std::vector<int>& axes);
    // The node's first <lookat>: eye, interest, normalised up and the look-at matrix (the identity when eye,
    // interest and up give no direction); false without one.
    bool ReadLookAt(xmlNodePtr nodeElement, FbxVec4d& eye, FbxVec4d& interest, FbxVec4d& up,
                    FbxAffineMatrix& matrix);
    // One <lookat>: eye, interest, normalised up and the matrix that places a node at the eye looking at the
    // interest point down its -Z. False, and the identity, when they give no direction: then a warning names the
    // node when its id is given.
    bool LookAtMatrix(xmlNodePtr lookAt, const char* nodeId, FbxVec4d& eye, FbxVec4d& interest, FbxVec4d& up,
                      FbxAffineMatrix& matrix);
    // A node whose matrix (at rest or at a key) is skewed by that many degrees: drawn without the skew, and said
    // once for the file when the read ends.
    void NoteSkew(const FbxText& nodeId, double degrees);

protected:
    // The <node> elements being built, outermost first: one met again is an <instance_node> cycle.
    std::vector<xmlNodePtr> mNodesInProgress;
    // How deep the node being built lies inside <instance_node> copies, and how many copied nodes were built.
    int mInstanceDepth = 0;
    int mInstancedNodesBuilt = 0;
    int mMaxInstancedNodes = kColladaMaxInstancedNodes;
    bool mNodeLimitReported = false;

public:
    // --- end rnodes ---

    // --- rgeom: geometry and controllers ---
    // The object of a <geometry> id, built once: a mesh from its <vertices> and its <polygons>, <polylist> and
    // <triangles>, or the last line object when no mesh came out. `symbols` are the material symbols bound to the
    // instance; a symbol's position is the node's material index. Null when the id is no geometry or the geometry
    // cannot be built (a damaged one sets status 1 and is not built again).
    class FbxGeometry* BuildGeometry(const char* id, const FbxStringList& symbols);
    // The mesh, or the last line object, or null; every object made is appended to `objects` (the mesh first).
    class FbxGeometry* BuildMeshObjects(xmlNodePtr mesh, const FbxStringList& symbols,
                                        std::vector<FbxObject*>& objects);
    // Control points and the per-point normals, colours and UVs of a <vertices>.
    bool ReadVertices(xmlNodePtr vertices, class FbxGeometryBase* geometry);
    // The polygons of the mesh element's primitives, their layer-element indices and material indices.
    bool ReadPrimitives(xmlNodePtr meshElement, class FbxMesh* mesh, const FbxStringList& symbols);
    // The segments of <lines> (or <linestrips>) elements into the line object.
    bool ReadLines(const ColladaElementList& elements, class FbxLine* line, bool strips);
    // The first `components` values of each accessor group of a float source, after the accessor's offset; false
    // when the accessor addresses values the array does not hold or a value is no number.
    bool ReadSourceValues(xmlNodePtr source, int components, std::vector<double>& values, int& count);

    // The base geometry a <controller> deforms (a morph's base gets its blend shape at once; a skin is queued in
    // the pending skins). A controller whose source leads back to itself, or a chain of controllers deeper than
    // kColladaMaxControllerDepth, is corrupted and gives null.
    class FbxGeometry* BuildController(const char* id, const FbxStringList& symbols);
    class FbxGeometry* BuildMorph(xmlNodePtr morph, const FbxStringList& symbols);
    // The skin of a pending <skin>, with its clusters, weights and bind poses; false when its geometry was never
    // built.
    bool BuildSkin(xmlNodePtr skin);
    // A controller's source: the controller of that id, else the geometry.
    class FbxGeometry* BuildDeformedBase(const char* id, const FbxStringList& symbols);
    void ReadSkinWeights(xmlNodePtr vertexWeights, class FbxGeometry* geometry,
                         const std::vector<class FbxCluster*>& clusters);

    // The integers of an element's text (a <p>, <vcount> or <v>), read in place; false when a token is no integer.
    // A token that is no integer is posted (PostBadNumber).
    bool ReadElementInts(xmlNodePtr element, std::vector<int>& out);
    // The object as a geometry, or null.
    static class FbxGeometry* AsGeometry(FbxObject* object);

    static constexpr int kColladaMaxControllerDepth = 32;
    // Forgets which geometry and controller ids were attempted, for the next document.
    void ForgetGeometryAttempts();

protected:
    // Geometry and controller ids already attempted (built or failed).
    std::set<FbxText> mGeometriesTried;
    std::set<FbxText> mControllersTried;
    // The controllers being built, outermost first.
    std::vector<FbxText> mControllerChain;

public:
    // --- end rgeom ---

    // --- rmat: materials, effects, images, parameters ---
    // The node's materials from the instance's <bind_material>: every material detached, then each resolved
    // <instance_material> attached in document order, its symbol appended to the list with the node's material
    // index as the symbol's reference (an instance naming a material already attached refers to that index).
    // Without a <bind_material> technique the node's materials are left alone and the list is empty.
    bool BindMaterials(FbxNode* node, xmlNodePtr instance, FbxStringList& symbols);
    // The transparency of a shading element (<transparent>, <transparency>) written as "TransparentColor" with
    // "TransparencyFactor" 1; false when the element gives neither.
    bool ReadTransparency(xmlNodePtr shading, FbxSurfaceMaterial* material);
    // A material realised by a CgFX shader of NVIDIA FX Composer (<technique profile="NVIDIA_FXCOMPOSER">).
    FbxObject* BuildCgfxEffect(xmlNodePtr technique);
    // The file texture of a <texture> (through the open sampler and surface declarations), or null.
    FbxFileTexture* BuildTexture(xmlNodePtr texture);
    // A value element (<color>, <float>, <texture>, <param ref>) set on, or connected to, the property.
    void SetPropertyFromEffectValue(xmlNodePtr value, FbxObjectProperty& property);
    // A user property of the object made from a <newparam>/<setparam> value element; false for other elements.
    bool CreateNewParamProperty(FbxObject* object, const char* name, xmlNodePtr value);
    ColladaParamScope& GetParamScopes() { return mParamScopes; }

    // The <newparam> and <setparam> declarations of the material and effect being read.
    ColladaParamScope mParamScopes;
    // --- end rmat ---

    // --- ranim: animation binding ---
    // The layer of the first clip that instances the animation (its stack, named after the clip, and layer
    // "Layer0" are made on first use); the default layer when no clip does.
    FbxAnimLayer* GetAnimationLayer(const char* animationId);
    // Writes every animation aimed at the path into the property's curves in its layer: a one-value output into
    // the curve of `component` (the property's own curve for null), a three-value output into "X", "Y", "Z".
    // False when nothing targets the path, or when an animation could not be read (status "Corrupted data
    // structure"), has another number of values per key, or could not be written fully; the others are bound.
    bool BindPropertyAnimation(const class FbxObjectProperty& property, const char* path, const char* component);
    // Writes every 4x4 matrix animation aimed at the path into the node's translation, rotation and scaling
    // curves; `skew` becomes at least the largest skew of their matrices (SkewDegrees). True when nothing targets
    // the path; false when one could not be read or holds no matrices.
    bool BindMatrixAnimation(FbxNode* node, const char* path, double& skew);
    // The factor from the animation's own <asset><unit> to the document's unit (1 without one); applied to
    // lengths only.
    double GetAnimationUnitFactor(ColladaElement& animation);
    const std::map<FbxText, std::vector<xmlNodePtr>>& GetAnimationTargets() const { return mAnimationTargets; }
    const ColladaIdMap& GetSourceIndex() const { return mSourceIndex; }

private:
    // ReadSampler over the source index; a refused sampler is posted as an error and marks the file corrupted.
    bool ReadAnimationSampler(ColladaAnimationElement& animation);
    // FillCurve's warnings to the notification report.
    void PostAnimationWarnings(ColladaAnimationElement& animation);

public:
    // --- end ranim ---

protected:
    // Parses the bytes (NUL not needed) into mDocument; status and error on failure.
    bool ParseDocument(const char* bytes, size_t size);
    void FreeDocument();
    // After a successful parse: the root, the file settings, <asset>, the clips.
    bool ReadHeader();

    // The file opened by OpenFile (a path).
    std::unique_ptr<FbxFileAccess> mFile;
    // Set while a document opened from memory (OpenMemory, file objects, streams) counts as the open file.
    bool mMemoryOpen = false;
    // Path of the open file; its folder is the base of relative image and shader paths.
    FbxText mFileName;
    // The name a stream gives for the messages (mFileName stays empty for streams: it is the images' base).
    FbxText mStreamName;
    xmlDocPtr mDocument = nullptr;
    // Layer "Layer0" of stack "Take 001": animation that belongs to no clip.
    FbxAnimLayer* mDefaultLayer = nullptr;
    FbxScene* mScene = nullptr;
    // The document's axis system and unit; made by opening, destroyed by CloseFile.
    FbxGlobalSettings* mFileSettings = nullptr;
    // Made when the root has an <asset>; handed to the scene by Read.
    FbxDocumentInfo* mDocumentInfo = nullptr;
    // Set for a document of Blender's COLLADA exporter ("Blender 3.4.1 ..." as its authoring tool): it writes a
    // skinned mesh's node without a transform below the node it is parented to, the mesh's matrix relative to
    // that parent in the bind shape matrix, and Blender draws the skin with the parent's place applied. Other
    // writers (assimp, this library's writer) keep the mesh's bind transform whole in the bind shape matrix, as
    // COLLADA's skinning reads it.
    bool mBindShapeBelowNode = false;
    // One per clip; owned.
    FbxDynArray<FbxTakeRecord*> mTakeList;
    xmlNodePtr mRoot = nullptr;
    // Every item of the nine libraries by id.
    std::map<FbxText, ColladaIndexEntry> mElementIndex;
    // <animation> elements by channel target.
    std::map<FbxText, std::vector<xmlNodePtr>> mAnimationTargets;
    // <source> elements by id.
    ColladaIdMap mSourceIndex;
    std::vector<ColladaClipRecord> mClips;
    // <skin> elements by controller id, built after the node tree (ascending id).
    std::map<FbxText, xmlNodePtr> mPendingSkins;
    std::map<FbxText, FbxNode*> mNodesById;
    std::map<FbxText, FbxNode*> mNodesBySid;
    // Look-at targets by node.
    std::map<FbxNode*, FbxText> mLookAtTargets;
    // The losses noted by NoteLoss, in the order their kinds were first met.
    struct Loss {
        const LossWords* words = nullptr;
        int count = 0;
        std::vector<FbxText> owners;
    };
    std::vector<Loss> mLosses;
    // The skewed nodes noted by NoteSkew and the largest skew among them.
    std::vector<FbxText> mSkewedNodes;
    double mLargestSkew = 0.0;
    // The ids of the <node> elements outside <library_nodes> (visual scenes), gathered when first asked.
    std::set<FbxText> mSceneNodeIds;
    bool mSceneNodeIdsGathered = false;
};

} // namespace Tessarine::fbx
