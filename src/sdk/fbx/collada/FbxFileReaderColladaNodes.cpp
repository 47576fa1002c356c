// The <visual_scene> of a COLLADA document turned into the FBX node tree: one node per <node>, the attributes of
// its <instance_*> children (the first instance on the node itself, each further one on a child node named after
// the instanced object), display layers, the <extra> techniques of other exporters, and the work that waits until
// every node exists (skins, look-at targets, the visual scene's unit).
//
// <instance_node> builds a fresh copy of a library node at every use, so a document can ask for more than any
// scene can hold: a library node that instances itself, directly or through others, would never end, and a chain
// of library nodes that each instance the next one twice doubles at every link. The builder therefore refuses a
// node that is already being built (a cycle), nesting deeper than kColladaMaxDepth and more than
// kColladaMaxInstancedNodes copies of library nodes in one read; each refusal is an error and makes the file
// corrupted.

#include "sdk/fbx/collada/FbxFileReaderCollada.h"

#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/scene/FbxUnitScale.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <cstring>
#include <string>

namespace Tessarine::fbx {

namespace {

std::string Quoted(const char* text) { return std::string("\"") + (text != nullptr ? text : "") + "\""; }

// The element children of a technique, in document order.
template <typename Visit>
void ForEachChildElement(xmlNodePtr parent, Visit visit)
{
    // The next sibling is read after the visitor returns, so a visitor must not unlink or free its
    // element. A return inside a visitor ends only that one visit, like continue in a loop; the
    // callers below rely on this.
    if (parent == nullptr) return;
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) visit(child);
    }
}

// An <instance_node> of a node the reader does not copy: one outside <library_nodes>, or in another document.
const FbxFileReaderCollada::LossWords kOutsideNodeLoss = {
        "<instance_node>", "element", "elements", "naming", "naming",
        "only nodes of <library_nodes> are instanced"};

// The ids of the <node> elements below the element, depth first.
void GatherNodeIds(xmlNodePtr parent, std::set<FbxText>& ids, int depth)
{
    // The depth limit bounds the recursion on deeply nested input. Only <node> and <visual_scene>
    // are entered, and only the ids of <node> are kept, so the id of a scene can't be mistaken for
    // that of a node.
    if (parent == nullptr || depth >= kColladaMaxDepth) return;
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
        if (!ColladaDom::IsElementNamed(child, "node") && !ColladaDom::IsElementNamed(child, "visual_scene")) continue;
        const FbxText id = ColladaDom::GetAttribute(child, "id");
        if (!id.IsEmpty() && ColladaDom::IsElementNamed(child, "node")) ids.insert(id);
        GatherNodeIds(child, ids, depth + 1);
    }
}

FbxText NodeNameOf(xmlNodePtr element)
{
    FbxText name;
    ColladaDom::GetElementName(element, name);
    return name;
}

// One reader of an exporter's <technique> profile.
struct TechniqueReader {
    const char* profile;
    std::function<void(xmlNodePtr)> read;
};

// Hands each <technique> of an <extra> to the reader of its profile; any other profile is warned about, naming
// the kind ("visual_scene", "node") and id of the element the extra belongs to.
void ReadExtraTechniques(FbxFileReaderCollada& reader, xmlNodePtr extra, const char* kind, const FbxText& id,
                         std::initializer_list<TechniqueReader> readers)
{
    // Children that are not a <technique> are passed over silently. Profiles are compared exactly,
    // so "maya" does not match "MAYA" and gets the warning. The return after read leaves the
    // visitor for this technique only, and the next one is still handled.
    ForEachChildElement(extra, [&](xmlNodePtr technique) {
        if (NodeNameOf(technique) != "technique") return;
        const FbxText profile = ColladaDom::GetAttribute(technique, "profile");
        for (const TechniqueReader& known : readers) {
            if (profile == known.profile) {
                known.read(technique);
                return;
            }
        }
        reader.PostWarning(("The unsupported technique element with profile " + Quoted(profile.GetChars()) + " in "
                            + kind + " element " + Quoted(id.GetChars()))
                                   .c_str());
    });
}

void SetPropertyDouble3(FbxObjectProperty property, const FbxVec4d& v)
{
    const double values[3] = {v.x, v.y, v.z};
    property.SetDouble3(values);
}

} // namespace

// Refuses the ids of an exporter's default views. Only the id is looked at, by exact spelling:
// "persp" is refused, "Persp" and "persp1" are accepted, as is an empty or null id. BuildNode
// drops the whole element on a refusal, its children included.
bool FbxFileReaderCollada::AcceptNodeId(const char* id)
{
    static const char* const kDefaultViews[] = {"persp", "top", "bottom", "left", "right", "side", "front", "back"};
    if (id == nullptr) return true;
    for (const char* view : kDefaultViews) {
        if (std::strcmp(id, view) == 0) return false;
    }
    return true;
}

// Returns the first layer of the scene with this name and creates one only if there is none. The
// layer attribute of nodes and the MAYA <layer> elements both come through here, so equal names
// end in one layer. Null means no scene or no name.
FbxDisplayLayer* FbxFileReaderCollada::FindOrCreateDisplayLayer(const char* name)
{
    if (mScene == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    const FbxObjectQuery layers = FbxObjectQuery::ObjectType(FbxDisplayLayer::StaticClassId());
    const FbxObjectProperty& root = mScene->RootProperty();
    const int32_t count = root.GetSrcObjectCountMatching(layers);
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* layer = root.GetSrcObjectMatching(layers, i);
        if (layer != nullptr && std::strcmp(layer->GetName(), name) == 0) return static_cast<FbxDisplayLayer*>(layer);
    }
    return FbxDisplayLayer::CreateIn(mScene, name);
}

// Builds the nodes in document order, then does the work that needs the finished tree: skins,
// look-at targets, and last the unit conversion. A null argument counts as nothing to do and
// returns true.
bool FbxFileReaderCollada::BuildVisualScene(xmlNodePtr visualScene, FbxScene* scene)
{
    if (visualScene == nullptr || scene == nullptr) return true;
    const FbxText id = ColladaDom::GetAttribute(visualScene, "id");
    ColladaDom::SetNameAndColladaId(scene, ColladaDom::GetAttribute(visualScene, "name").GetChars(), id.GetChars());
    // Both units start out equal, so without an <asset> unit in the scene the comparison near the
    // end finds no difference and nothing is converted.
    const FbxUnitScale fileUnit(mFileSettings != nullptr ? mFileSettings->GetSystemUnit() : 1.0);
    FbxUnitScale sceneUnit = fileUnit;
    FbxNode* root = scene->GetRootNode();
    // What an earlier read of this reader found belongs to its own scene.
    mNodesById.clear();
    // The maps and the stack hold pointers to nodes and elements of one read. The counters and the
    // flag restart too, so each scene has the full allowance of library copies and can report its
    // own limit error.
    mNodesBySid.clear();
    mLookAtTargets.clear();
    mNodesInProgress.clear();
    mInstanceDepth = 0;
    mInstancedNodesBuilt = 0;
    mNodeLimitReported = false;

    ForEachChildElement(visualScene, [&](xmlNodePtr child) {
        const FbxText name = NodeNameOf(child);
        if (name == "node") {
            FbxNode* node = BuildNode(child);
            // BuildNode returns null for a refused node, which is simply not attached; its
            // siblings are still built.
            if (node != nullptr && root != nullptr) root->AddChild(node);
        } else if (name == "extra") {
            ReadExtraTechniques(*this, child, "visual_scene", id,
                                {{"MAX3D", [&](xmlNodePtr t) { ReadVisualSceneMax3dExtra(t, scene); }},
                                 {"FCOLLADA", [&](xmlNodePtr t) { ReadVisualSceneFcolladaExtra(t, scene); }},
                                 {"MAYA", [&](xmlNodePtr t) { ReadVisualSceneMayaExtra(t, scene); }}});
        } else if (name == "asset") {
            xmlNodePtr unit = ColladaDom::FindChildElement(child, "unit");
            if (unit != nullptr) {
                const FbxFileUnitScale read = ColladaDom::ReadUnit(unit);
                sceneUnit = FbxUnitScale(read.centimetres, read.multiplier);
            }
        } else {
            PostError(("Structure " + std::string(name.GetChars()) + " unknown").c_str());
        }
    });

    // Skins wait until here because their joints name nodes.
    const std::map<FbxText, xmlNodePtr> skins = std::move(mPendingSkins);
    // A moved-from map is valid but its content is unspecified, so it is emptied explicitly. The
    // loop below runs over the local copy and is not disturbed if mPendingSkins changes meanwhile.
    mPendingSkins.clear();
    for (const auto& [controllerId, skin] : skins) BuildSkin(skin);

    for (const auto& [node, targetId] : mLookAtTargets) {
        // A target may be written anywhere in the document, before or after the node that looks at
        // it, so ids are resolved only now. An id that names no built node leaves its node without
        // a target.
        const auto found = mNodesById.find(targetId);
        if (found != mNodesById.end()) node->AssignLookAtTarget(found->second);
    }

    // Converts only when the scene declares a unit of its own that differs from the file's. It
    // comes last so that every node below the root is already in place.
    if (sceneUnit != fileUnit && root != nullptr) {
        fileUnit.ConvertChildren(root, sceneUnit, &FbxUnitConversionOptions::Defaults());
    }
    return true;
}

bool FbxFileReaderCollada::ReadVisualSceneMax3dExtra(xmlNodePtr technique, FbxScene* scene)
{
    FbxGlobalSettings* settings = scene != nullptr ? scene->GetGlobalSettings() : nullptr;
    ForEachChildElement(technique, [&](xmlNodePtr child) {
        const FbxText name = NodeNameOf(child);
        if (name == "frame_rate") {
            double rate = 0.0;
            // A rate that can't be read or is not finite is dropped without a warning, and the
            // settings stay as they are.
            if (!ColladaDom::ReadElementDouble(child, rate) || !std::isfinite(rate) || settings == nullptr) return;
            int mode = FbxTickTime::ModeForFrameRate(rate, 1e-8);
            // A rate that matches no mode within 1e-8, or gives mode 14, is stored as a number of
            // its own along with mode 14. For the other modes the mode alone is written.
            if (mode == 0 || mode == 14) {
                settings->WriteCustomFrameRate(rate);
                mode = 14;
            }
            settings->WriteTimeMode(mode);
        } else {
            PostWarning(
                    ("The unsupported element in visual_scene MAX3D extension: " + Quoted(name.GetChars())).c_str());
        }
    });
    return true;
}

bool FbxFileReaderCollada::ReadVisualSceneFcolladaExtra(xmlNodePtr technique, FbxScene* scene)
{
    FbxGlobalSettings* settings = scene != nullptr ? scene->GetGlobalSettings() : nullptr;
    ForEachChildElement(technique, [&](xmlNodePtr child) {
        const FbxText name = NodeNameOf(child);
        const bool start = name == "start_time";
        if (start || name == "end_time") {
            double seconds = 0.0;
            if (!ColladaDom::ReadElementDouble(child, seconds) || !std::isfinite(seconds) || settings == nullptr)
                return;
            FbxTickTime time;
            time.SetSecondsDouble(seconds);
            FbxTickTimeSpan span;
            // The two ends arrive in separate elements, so the current span is read, one end is
            // replaced and the whole is written back. A start_time of 1 followed by an end_time of
            // 5 first gives 1 to the old stop, then 1 to 5.
            settings->ReadTimelineSpan(span);
            if (start) {
                span.Set(time, span.GetStop());
            } else {
                span.Set(span.GetStart(), time);
            }
            settings->WriteTimelineSpan(span);
        } else {
            PostWarning(
                    ("The unsupported element in visual_scene FCOLLADA extension: " + Quoted(name.GetChars())).c_str());
        }
    });
    return true;
}

// Fills display layers from lists of node ids. Ids are looked up in mNodesById at once, so only
// nodes built before this <extra> can be found; others are skipped. The layer itself is created
// even if no member is found.
bool FbxFileReaderCollada::ReadVisualSceneMayaExtra(xmlNodePtr technique, FbxScene*)
{
    ForEachChildElement(technique, [&](xmlNodePtr child) {
        const FbxText name = NodeNameOf(child);
        if (name == "layer") {
            const FbxText layerName = ColladaDom::GetAttribute(child, "name");
            if (layerName.IsEmpty()) return;
            FbxDisplayLayer* layer = FindOrCreateDisplayLayer(layerName.GetChars());
            if (layer == nullptr) return;
            const std::string members = ColladaDom::GetContent(child);
            const char* cursor = members.c_str();
            FbxText nodeId;
            const char* end = cursor;
            // ParseWordText reports through end where the word stopped, and the cursor has to move
            // there, or the loop would read the same word forever. For "a b" it delivers "a", then
            // "b", then fails and ends.
            while (ParseWordText(cursor, nodeId, &end)) {
                cursor = end;
                const auto found = mNodesById.find(nodeId);
                if (found != mNodesById.end()) layer->AddMember(found->second);
            }
        } else {
            PostWarning(("The unsupported element in visual_scene MAYA extension: " + Quoted(name.GetChars())).c_str());
        }
    });
    return true;
}

bool FbxFileReaderCollada::ReadNodeFcolladaExtra(xmlNodePtr technique, FbxNode* node)
{
    ForEachChildElement(technique, [&](xmlNodePtr child) {
        const FbxText name = NodeNameOf(child);
        if (name == "visibility") {
            double visibility = 0.0;
            // The number is stored as it stands, without being cut down to 0 or 1. If it can't be
            // read, the node keeps its visibility.
            if (ColladaDom::ReadElementDouble(child, visibility) && node != nullptr) node->Visibility.Set(visibility);
        } else {
            PostWarning(("The unsupported element in node FCOLLADA extension: " + Quoted(name.GetChars())).c_str());
        }
    });
    return true;
}

bool FbxFileReaderCollada::ReadNodeXsiExtra(xmlNodePtr technique, FbxNode* node)
{
    ForEachChildElement(technique, [&](xmlNodePtr child) {
        const FbxText name = NodeNameOf(child);
        if (name == "SI_Visibility") {
            xmlNodePtr value = ColladaDom::FindChildByAttribute(child, "sid", "visibility");
            FbxText token;
            if (value == nullptr || !ColladaDom::ReadElementToken(value, token) || node == nullptr) return;
            // Only these two spellings change the node; another word leaves its visibility alone
            // and posts no warning.
            if (token == "TRUE") {
                node->Visibility.Set(1.0);
            } else if (token == "FALSE") {
                node->Visibility.Set(0.0);
            }
        } else {
            PostWarning(("The unsupported element in node XSI extension: " + Quoted(name.GetChars())).c_str());
        }
    });
    return true;
}

bool FbxFileReaderCollada::ReadNodeFbxExtra(xmlNodePtr technique, FbxNode* node)
{
    ForEachChildElement(technique, [&](xmlNodePtr child) {
        const FbxText name = NodeNameOf(child);
        if (name == "target") {
            FbxText token;
            if (!ColladaDom::ReadElementToken(child, token) || token.IsEmpty() || node == nullptr) return;
            // The first character is dropped, turning "#cam" into the id "cam". The target may not
            // be built yet, so the id is only noted and BuildVisualScene resolves it. A second
            // <target> for the same node replaces the first.
            mLookAtTargets[node] = token.MidToEnd(1);
        } else {
            PostWarning(("The unsupported element in node FBX extension: " + Quoted(name.GetChars())).c_str());
        }
    });
    return true;
}

// Turns one <node> element and everything below it into FBX nodes and returns the topmost, not yet
// attached to a parent. Null means the element was refused or the node could not be created, and
// callers then go on without it. It recurses directly for child nodes and through ResolveElement
// for library nodes.
FbxNode* FbxFileReaderCollada::BuildNode(xmlNodePtr element)
{
    if (element == nullptr || mScene == nullptr) return nullptr;
    const FbxText name = ColladaDom::GetAttribute(element, "name");
    const FbxText id = ColladaDom::GetAttribute(element, "id");
    const FbxText sid = ColladaDom::GetAttribute(element, "sid");
    const FbxText layerName = ColladaDom::GetAttribute(element, "layer");

    if (!AcceptNodeId(id.GetChars())) {
        PostWarning(("Camera " + std::string(id.GetChars()) + " will not be imported.").c_str());
        return nullptr;
    }

    // The guards against documents that never end or explode.
    if (std::find(mNodesInProgress.begin(), mNodesInProgress.end(), element) != mNodesInProgress.end()) {
        // The stack holds the elements being built right now, not all those built so far. If
        // library node A instances B and B instances A, the stack is A, B when A turns up again
        // and is refused. Two instances of A side by side are fine, because the first has left the
        // stack by then.
        PostError(("The node " + Quoted(id.GetChars()) + " contains itself through <instance_node>.").c_str());
        SetCorrupted(element, "the node contains itself through <instance_node>");
        return nullptr;
    }
    if (static_cast<int>(mNodesInProgress.size()) >= kColladaMaxDepth) {
        // One flag serves this limit and the next, so only the first refusal in a scene posts an
        // error, while SetCorrupted is called for each one.
        if (!mNodeLimitReported) {
            PostError(("The nodes below node " + Quoted(id.GetChars()) + " are nested deeper than "
                       + std::to_string(kColladaMaxDepth) + " levels.")
                              .c_str());
        }
        mNodeLimitReported = true;
        SetCorrupted(element, ("nodes nested deeper than " + std::to_string(kColladaMaxDepth) + " levels").c_str());
        return nullptr;
    }
    // Only nodes built inside an <instance_node> count; those written out in the scene are bounded
    // by the document's size. The comparison is >= because newNode also counts the extra nodes for
    // further instances, which can carry the number past the limit between two checks.
    if (mInstanceDepth > 0 && mInstancedNodesBuilt >= mMaxInstancedNodes) {
        if (!mNodeLimitReported) {
            PostError(("The visual scene asks for more than " + std::to_string(mMaxInstancedNodes)
                       + " copies of library nodes; node " + Quoted(id.GetChars())
                       + " and the copies after it are not built.")
                              .c_str());
        }
        mNodeLimitReported = true;
        SetCorrupted(element, ("more than " + std::to_string(mMaxInstancedNodes) + " copies of library nodes").c_str());
        return nullptr;
    }

    // Looked up once and used by newNode, so the extra child nodes that carry further instances
    // join the same layer as the main node.
    FbxDisplayLayer* layer = layerName.IsEmpty() ? nullptr : FindOrCreateDisplayLayer(layerName.GetChars());
    auto newNode = [&]() {
        if (mInstanceDepth > 0) ++mInstancedNodesBuilt;
        FbxNode* node = FbxNode::CreateIn(mScene, "");
        if (node != nullptr && layer != nullptr) layer->AddMember(node);
        return node;
    };
    FbxNode* main = newNode();
    if (main == nullptr) return nullptr;
    // From here to the matching pop_back at the end there is no return. One added in between would
    // leave the element on the stack, and a later use of it would be reported as a cycle.
    mNodesInProgress.push_back(element);

    ApplyTransforms(element, main);

    // Current is the node that takes the next attribute, main the one that stands for the element.
    // They are the same until main has received its first instance.
    FbxNode* current = main;
    for (xmlNodePtr child = element->children; child != nullptr && current != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const FbxText childName = NodeNameOf(child);
        if (childName == "instance_geometry") {
            FbxStringList symbols;
            // The materials are bound before the geometry is built because BuildGeometry needs the
            // symbols and their indices on this node.
            BindMaterials(current, child, symbols);
            const FbxText url = ColladaDom::GetUrlFragment(child);
            FbxObject* built = BuildGeometry(url.GetChars(), symbols);
            if (built != nullptr) {
                current->SetName(built->GetName());
                const ColladaIndexEntry* entry = FindIndexEntry(url.GetChars());
                if (entry != nullptr) {
                    // One id can stand for several objects, so each geometry of the entry is
                    // attached with AddNodeAttribute; SetNodeAttribute would suit only a single
                    // one.
                    for (FbxObject* object : entry->objects) {
                        if (object != nullptr && object->Is(FbxGeometry::StaticClassId()))
                            current->AddNodeAttribute(static_cast<FbxNodeAttribute*>(object));
                    }
                }
            }
        } else if (childName == "instance_controller") {
            FbxStringList symbols;
            BindMaterials(current, child, symbols);
            FbxObject* built = BuildController(ColladaDom::GetUrlFragment(child).GetChars(), symbols);
            if (built != nullptr && built->Is(FbxNodeAttribute::StaticClassId())) {
                current->SetName(built->GetName());
                current->SetNodeAttribute(static_cast<FbxNodeAttribute*>(built));
            }
        } else if (childName == "instance_light") {
            FbxObject* built = ResolveElement(kColladaLibraryLights, ColladaDom::GetUrlFragment(child).GetChars());
            if (built != nullptr && built->Is(FbxLight::StaticClassId())) {
                auto* light = static_cast<FbxLight*>(built);
                current->SetName(light->GetName());
                int32_t type = 0;
                light->LightType.Get(type);
                // COLLADA lights shine along their local -Z axis, FBX lights along -Y. FBX applies
                // the inverse of the post-rotation, so -90 degrees about X turns -Y onto -Z. Point
                // lights have no direction and need none of this.
                if (type == FbxLight::eDirectional || type == FbxLight::eSpot) {
                    current->AssignPivotPostRotation(0, FbxVec4d{-90.0, 0.0, 0.0, 0.0});
                    current->SetRotationActive(true);
                    current->StorePivotsAndLimitsInProperties();
                }
                current->SetNodeAttribute(light);
            }
        } else if (childName == "instance_camera") {
            FbxObject* built = ResolveElement(kColladaLibraryCameras, ColladaDom::GetUrlFragment(child).GetChars());
            if (built != nullptr && built->Is(FbxCamera::StaticClassId())) {
                auto* camera = static_cast<FbxCamera*>(built);
                current->SetName(camera->GetName());
                FbxVec4d eye, interest, up;
                FbxAffineMatrix lookAt;
                // Only a node with a <lookat> gives the camera an explicit position, interest and
                // up vector. The focus distance is the length between the first two: eye (0, 0, 5)
                // and interest (0, 0, 1) give 4.
                if (ReadLookAt(element, eye, interest, up, lookAt)) {
                    SetPropertyDouble3(camera->Property(FbxCamera::Position), eye);
                    SetPropertyDouble3(camera->Property(FbxCamera::InterestPosition), interest);
                    SetPropertyDouble3(camera->Property(FbxCamera::UpVector), up);
                    const int32_t focusSource = 0;
                    FbxObjectProperty source = camera->Property(FbxCamera::FocusSource);
                    source.SetValue(&focusSource, kFbxEnumType);
                    FbxObjectProperty distance = camera->Property(FbxCamera::FocusDistance);
                    distance.SetDouble(eye.DistanceTo(interest));
                    // The node's transform holds the look-at already, in its place among the other elements.
                }
                // A COLLADA camera looks along -Z, an FBX camera along +X. The inverse of -90
                // degrees about Y turns +X onto -Z. Rotation must be made active, since FBX
                // ignores the post-rotation of a node otherwise.
                current->AssignPivotPostRotation(0, FbxVec4d{0.0, -90.0, 0.0, 0.0});
                current->SetRotationActive(true);
                current->StorePivotsAndLimitsInProperties();
                current->SetNodeAttribute(camera);
            }
        } else if (childName == "node") {
            FbxNode* node = BuildNode(child);
            // Child nodes hang on main and not on current, which may by now be a spare node for
            // the next instance.
            if (node != nullptr) main->AddChild(node);
        } else if (childName == "instance_node") {
            // Only library nodes are copied. A node of a visual scene, or one in another document, is said to be
            // left out; an id that names no node at all is the unresolved reference it always was.
            const FbxText fragment = ColladaDom::GetUrlFragment(child);
            const FbxText url = ColladaDom::GetAttribute(child, "url");
            const ColladaIndexEntry* entry = FindIndexEntry(fragment.GetChars());
            if (entry == nullptr || !ColladaDom::IsElementNamed(entry->element, "node")) {
                // The ids of scene nodes are needed only to explain a failed lookup, so they are
                // gathered at the first one and kept for later ones.
                if (!mSceneNodeIdsGathered) {
                    for (xmlNodePtr library : GetLibraries("library_visual_scenes"))
                        GatherNodeIds(library, mSceneNodeIds, 0);
                    mSceneNodeIdsGathered = true;
                }
                // Reached when the fragment is no library node. "other.dae#arm" has its "#" past
                // the start and is noted as left out, as is "#arm" if a visual scene holds that
                // node. An unknown "#arm" falls through to ResolveElement.
                if (url.Find("#") != 0 || mSceneNodeIds.count(fragment) > 0) {
                    NoteLoss(kOutsideNodeLoss, url);
                    continue;
                }
            }
            // The depth is raised around the call so that BuildNode and newNode count whatever is
            // built inside as copies. Both changes must stay paired, or nodes of the scene itself
            // would be counted later.
            ++mInstanceDepth;
            FbxObject* built = ResolveElement(kColladaLibraryNodes, fragment.GetChars());
            --mInstanceDepth;
            FbxNode* node = FbxNode::Cast(built);
            if (node != nullptr) main->AddChild(node);
        } else if (childName == "extra") {
            ReadExtraTechniques(*this, child, "node", id,
                                {{"FCOLLADA", [&](xmlNodePtr t) { ReadNodeFcolladaExtra(t, main); }},
                                 {"XSI", [&](xmlNodePtr t) { ReadNodeXsiExtra(t, main); }},
                                 {"FBX", [&](xmlNodePtr t) { ReadNodeFbxExtra(t, main); }}});
        } else if (childName == "lookat" || childName == "matrix" || childName == "rotate" || childName == "scale"
                   || childName == "skew" || childName == "translate") {
            // ApplyTransforms has already put these elements on main. The names are listed here
            // only to keep them from being reported as unknown.
            continue;
        } else if (childName == "asset") {
            // A node's own <asset> (contributor, dates) carries nothing the scene keeps.
        } else {
            PostError(("Structure " + std::string(childName.GetChars()) + " unknown").c_str());
        }

        // A node that received its attribute is complete: each further instance goes on a child node of its own.
        if (current->AttributeCount() > 0) {
            // For a node with a geometry and a camera, main takes the geometry and a new node
            // becomes current; that one takes the camera, is attached below main, and a third
            // becomes current. If an instance can't be built, current stays empty and serves the
            // next one.
            if (current != main) main->AddChild(current);
            current = newNode();
        }
    }
    // The last node made ahead was never used or attached, so it is destroyed and taken off the
    // count again. Main is exempt: it may well be without an attribute, and it is the node
    // returned.
    if (current != nullptr && current != main && current->AttributeCount() == 0) {
        current->Destroy();
        if (mInstanceDepth > 0) --mInstancedNodesBuilt;
    }

    // Has to follow the loop, because the instance branches name current after the attribute, and
    // for the first instance current is main. The extra child nodes keep the attribute's name.
    ColladaDom::SetNameAndColladaId(main, name.GetChars(), id.GetChars());

    // An attribute from an instance takes precedence over the JOINT type. Without one, a joint
    // gets a limb skeleton and a leaf gets a null; a node that has children but no attribute is
    // left without one.
    if (main->AttributeCount() == 0) {
        if (ColladaDom::AttributeEquals(element, "type", "JOINT")) {
            FbxSkeleton* skeleton = FbxSkeleton::CreateIn(mScene, "");
            if (skeleton != nullptr) {
                ColladaDom::SetNameAndColladaId(skeleton, name.GetChars(), id.GetChars());
                skeleton->SetKind(FbxSkeleton::eLimbNode);
                main->SetNodeAttribute(skeleton);
            }
        } else if (main->GetChildCount() == 0) {
            FbxNull* null = FbxNull::CreateIn(mScene, "");
            if (null != nullptr) {
                null->SetName(main->GetName());
                main->SetNodeAttribute(null);
            }
        }
    }

    // Registered after the children, and later entries replace earlier ones: if a library node is
    // copied twice, its id leads to the copy built last. Empty ids stay out, so an empty reference
    // finds nothing.
    if (!id.IsEmpty()) mNodesById[id] = main;
    if (!sid.IsEmpty()) mNodesBySid[sid] = main;
    mNodesInProgress.pop_back();
    return main;
}

} // namespace Tessarine::fbx
