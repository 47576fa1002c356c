/*
 * Walks a scene read-only and judges whether it is well formed: loops in the node tree, empty
 * animation layers, curve key flags, global settings values, and the layer elements, polygon
 * indices and NURBS modes of its geometries. Validate picks the parts by flag bits and turns their
 * answers into one verdict; the part checks return true for "problem found", the opposite sense of
 * Validate. Most findings go through ReportProblem, which keeps the text, marks the status and
 * extends the message list. The scene, the status and the list may each be null, and nothing found
 * is repaired.
 */
#include "sdk/fbx/scene/FbxSceneCheck.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstdio>
#include <new>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Mapping modes, reference modes and the global settings' enumerations as the checks accept them.
constexpr int32_t kLastMappingMode = 5;
// These limits are the highest accepted values, inclusive, with 0 as the lowest: a time mode of 17
// passes, 18 and -1 are reported. An enumeration that gains a value at its end needs its limit
// raised here, or the new value is reported as invalid.
constexpr int32_t kLastReferenceMode = 2;
constexpr int32_t kLastSurfaceMode = 4;
constexpr int32_t kLastNurbsType = 2;
constexpr int32_t kLastTimeMode = 17;
constexpr int32_t kLastTimeProtocol = 2;
constexpr int32_t kLastSnapOnFrameMode = 3;

// Interpolation bits (constant, linear, cubic) and the tangent modes a cubic key may carry.
constexpr uint32_t kKnownInterpolations = 0x2 | 0x4 | 0x8;
// The cubic bit is also one of the known interpolation bits, so a key reported for an unknown
// interpolation is never reported for its tangent mode as well.
constexpr uint32_t kCubicInterpolation = 0x8;
constexpr uint32_t kKnownTangentModes = 0x100 | 0x200 | 0x400 | 0x800;

// Only the tag goes through snprintf; the prefix is copied as plain text, so a percent sign in a
// geometry's name is not taken for a format. The format must hold exactly one %d, and a tag longer
// than 255 characters is cut.
FbxText Tagged(const FbxText& prefix, const char* format, int32_t index)
{
    char tag[256];
    std::snprintf(tag, sizeof(tag), format, index);
    FbxText out = prefix;
    out += tag;
    return out;
}

// Builds prefix, text, number and tail in that order into a new text, leaving the prefix unchanged
// so callers can use it for several messages. Prefix "Nurbs(Hull) " with "Invalid surface mode(",
// 9 and ")" gives "Nurbs(Hull) Invalid surface mode(9)".
FbxText Joined(const FbxText& prefix, const char* text, int32_t value, const char* tail)
{
    FbxText out = prefix;
    out += text;
    out.AppendInt(value);
    out += tail;
    return out;
}

// How many components of the mesh the mapping addresses. Control point mapping, all-same and
// out-of-range modes share the default; CheckElement replaces the count by 1 for a direct all-same
// element.
int32_t ExpectedCount(int32_t mapping, const FbxMesh& mesh)
{
    switch (mapping) {
    case FbxLayerChannel::eByPolygonVertex:
        return mesh.GetPolygonVertexCount();
    case FbxLayerChannel::eByPolygon:
        return mesh.GetPolygonCount();
    case FbxLayerChannel::eByEdge:
        return mesh.EdgeCount();
    default:
        return mesh.GetControlPointsCount();
    }
}

// The walk's state per node met, in one open-addressed table of pointers (no allocation per node; it grows by
// doubling at half load).
class NodeStates {
public:
    // The capacity stays a power of two, because Slot turns a hash into a position with a bit
    // mask. The expected count is only a hint: 100 nodes ask for 200 slots and get 256, a count of
    // zero or less gets 64, and more nodes than expected make the table grow.
    explicit NodeStates(int32_t expected)
    {
        size_t capacity = 64;
        while (capacity < static_cast<size_t>(expected > 0 ? expected : 0) * 2) capacity *= 2;
        mKeys.assign(capacity, nullptr);
        mStates.assign(capacity, 0);
    }
    // The node's state slot and whether the node was new (its state then set to the given one).
    uint8_t& Find(const FbxNode* node, uint8_t initial, bool& inserted)
    {
        // Growing comes before the slot is looked up, since a slot found earlier would point into
        // the old layout. With 64 slots the call made when 32 nodes are stored doubles the table,
        // even if its node is already there. The returned reference therefore holds only until the
        // next Find.
        if ((mCount + 1) * 2 > mKeys.size()) Grow();
        size_t at = Slot(node);
        inserted = mKeys[at] == nullptr;
        if (inserted) {
            mKeys[at] = node;
            mStates[at] = initial;
            ++mCount;
        }
        return mStates[at];
    }

private:
    // Linear probing: starts at the hashed position and steps on, wrapping at the end, until it
    // meets the node or an empty slot. The loop ends because Find keeps at least half of the slots
    // empty. Nothing is ever removed, so an empty slot proves that the node is not stored.
    size_t Slot(const FbxNode* node) const
    {
        const size_t mask = mKeys.size() - 1;
        // The shift drops the low address bits, which alignment makes alike for many nodes; the
        // multiplication spreads the remaining bits before the mask keeps the low ones.
        size_t at = static_cast<size_t>((reinterpret_cast<uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
        while (mKeys[at] != nullptr && mKeys[at] != node) at = (at + 1) & mask;
        return at;
    }
    void Grow()
    {
        std::vector<const FbxNode*> keys(mKeys.size() * 2, nullptr);
        std::vector<uint8_t> states(mKeys.size() * 2, 0);
        // After the swaps the members are the larger, empty arrays and the locals hold the old
        // entries. Slot masks with the size of mKeys, so it must run after the swap to give
        // positions in the new table. mCount stays, as no node is added.
        keys.swap(mKeys);
        states.swap(mStates);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == nullptr) continue;
            const size_t at = Slot(keys[i]);
            mKeys[at] = keys[i];
            mStates[at] = states[i];
        }
    }

    // Parallel arrays: a node's state has the same index as its key, and a null key marks a free
    // slot. A null node can therefore not be stored, and HasCycles skips null children before it
    // calls Find.
    std::vector<const FbxNode*> mKeys;
    std::vector<uint8_t> mStates;
    size_t mCount = 0;
};

// Null for a missing geometry and for one of another class, so the mesh checks can be called for
// any geometry and leave on a null result.
const FbxMesh* AsMesh(const FbxGeometry* geometry)
{
    return (geometry != nullptr && geometry->Is(FbxMesh::StaticClassId())) ? static_cast<const FbxMesh*>(geometry)
                                                                           : nullptr;
}

} // namespace

// The three pointers are stored as given. Without a scene each check finds nothing, so Validate
// answers true; without a status or a message list only that output is left out.
FbxSceneCheck::FbxSceneCheck(FbxScene* scene, FbxErrorState* status, FbxDynArray<FbxText*>* messages)
    : mScene(scene), mStatus(status), mMessages(messages)
{
}

FbxSceneCheck::~FbxSceneCheck() = default;

void FbxSceneCheck::AppendMessage(const FbxText& message)
{
    if (mMessages != nullptr) mMessages->AddNew(message);
}

// Keeps the text as the latest message, then marks the status and adds to the list, each only when
// given. The status receives the code alone, so the detail of several problems is found in the
// list.
void FbxSceneCheck::ReportProblem(const FbxText& message)
{
    mMessage = message;
    if (mStatus != nullptr) mStatus->SetCode(FbxErrorState::MalformedScene);
    AppendMessage(mMessage);
}

bool FbxSceneCheck::Validate(int32_t flags)
{
    bool valid = true;
    // A loop does not stop the content checks, so one call can report both. With no known flag set
    // nothing is examined and the scene counts as valid.
    if (flags & eCheckCycles) valid = !HasCycles();
    const int32_t content = eCheckAnimationEmptyLayers | eCheckAnimationCurveData | eCheckGeometryData | eCheckOther;
    if ((flags & content) != 0 && CheckContent(flags)) valid = false;
    return valid;
}

// ---- cycles ----

bool FbxSceneCheck::HasCycles()
{
    // A depth-first walk from the root node with its own stack instead of recursion, so a very
    // deep hierarchy cannot exhaust the call stack. A scene without a root node has nothing to
    // walk and counts as free of loops.
    if (mScene == nullptr || mScene->GetRootNode() == nullptr) return false;
    // A state per node met: on the current path, or finished. Every node reached through child links takes part,
    // whether or not it is one of the scene's own nodes, so each is walked once and a loop through any of them is
    // found.
    enum : uint8_t { kOnPath = 2, kFinished = 0 };
    NodeStates states(mScene->GetNodeCount());
    // A state is looked up again when its node is left: the table may have moved since (it grows).
    struct Frame {
        const FbxNode* node;
        int32_t nextChild;
        int32_t childCount;
    };
    // The frames are the chain from the root to the current node, and the nodes marked kOnPath are
    // the same ones. The child count is read once on entry, so the tree must not change during the
    // walk.
    std::vector<Frame> path;
    const FbxNode* root = mScene->GetRootNode();
    bool inserted = false;
    states.Find(root, kOnPath, inserted);
    path.push_back({root, 0, root->GetChildCount()});
    bool found = false;
    while (!path.empty() && !found) {
        Frame& top = path.back();
        if (top.nextChild >= top.childCount) {
            // All children are done, so the node leaves the path. Without this change of state, a
            // node reached again through a second parent would be taken for a loop.
            states.Find(top.node, kFinished, inserted) = kFinished;
            path.pop_back();
            continue;
        }
        // The position moves on before the child is pushed: push_back may relocate the frames,
        // after which the reference to the top frame is no longer valid and must not be used in
        // this round.
        const FbxNode* child = top.node->GetChild(top.nextChild++);
        if (child == nullptr) continue;
        // A new child is marked as on the path and descended into. A known child is a loop only if
        // still on the path: with A above B and B above A, A is met again while open. If B and C
        // both hold D, D is finished when C reaches it and is passed over.
        const uint8_t state = states.Find(child, kOnPath, inserted);
        if (inserted) {
            path.push_back({child, 0, child->GetChildCount()});
        } else if (state == kOnPath) {
            found = true;
        }
    }
    // A loop is reported with its text through the status only; unlike the content problems it
    // adds nothing to the message list.
    if (found && mStatus != nullptr)
        mStatus->SetError(FbxErrorState::MalformedScene, "%s", "Cycle(s) detected in the scene graph");
    return found;
}

// ---- content ----

bool FbxSceneCheck::CheckContent(int32_t flags)
{
    if (mScene == nullptr) return false;
    // The check stands before "|| problem" here and in the other checks so that it always runs;
    // the reverse order would skip every later check once one problem was found.
    bool problem = false;
    if (flags & eCheckAnimationEmptyLayers) problem = CheckAnimStacks() || problem;
    if (flags & eCheckAnimationCurveData) problem = CheckAnimCurves() || problem;
    if (flags & eCheckGeometryData) {
        for (int32_t i = 0; i < mScene->GetGeometryCount(); ++i) {
            FbxObject* object = mScene->GetGeometry(i);
            if (object == nullptr || !object->Is(FbxGeometry::StaticClassId())) continue;
            FbxGeometry* geometry = static_cast<FbxGeometry*>(object);
            const FbxText label = GeometryLabel(geometry);
            // Both checks are called for every geometry, as each returns false for a class that is
            // not its own.
            problem = CheckMesh(geometry, label) || problem;
            problem = CheckNurbs(geometry, label) || problem;
        }
    }
    // The global settings are checked once when either animation flag is set. CheckAnimation runs
    // the same two animation checks but leaves the settings out.
    if (flags & (eCheckAnimationEmptyLayers | eCheckAnimationCurveData)) problem = CheckGlobalSettings() || problem;
    return problem;
}

bool FbxSceneCheck::CheckAnimation(int32_t flags)
{
    if (mScene == nullptr) return false;
    bool problem = false;
    if (flags & eCheckAnimationEmptyLayers) problem = CheckAnimStacks() || problem;
    if (flags & eCheckAnimationCurveData) problem = CheckAnimCurves() || problem;
    return problem;
}

// The text that identifies a geometry in messages: its own name, else the name of its first node.
// An unnamed geometry used by three nodes, the first called "Wheel", gives "Wheel (3) references";
// one without name or node gives an empty label.
FbxText FbxSceneCheck::GeometryLabel(const FbxGeometry* geometry)
{
    if (geometry == nullptr) return FbxText();
    if (*geometry->GetName() != '\0') return FbxText(geometry->GetName());
    const FbxNode* node = geometry->GetNode(0);
    FbxText label(node != nullptr ? node->GetName() : "");
    const int32_t users = geometry->GetNodeCount();
    if (users > 1) {
        label += " (";
        label.AppendInt(users);
        label += ") references";
    }
    return label;
}

bool FbxSceneCheck::CheckGlobalSettings()
{
    const FbxGlobalSettings* settings = mScene != nullptr ? mScene->GetGlobalSettings() : nullptr;
    // A scene without global settings is not a problem here. Otherwise the three values are tested
    // independently, so one call can report all of them.
    if (settings == nullptr) return false;
    bool problem = false;
    const int32_t timeMode = settings->GetTimeMode();
    if (timeMode < 0 || timeMode > kLastTimeMode) {
        ReportProblem(Joined(FbxText(), "GlobalSettings: Invalid TimeMode value(", timeMode, ")"));
        problem = true;
    }
    const int32_t protocol = settings->ReadTimeProtocol();
    if (protocol < 0 || protocol > kLastTimeProtocol) {
        ReportProblem(Joined(FbxText(), "GlobalSettings: Invalid TimeProtocol value(", protocol, ")"));
        problem = true;
    }
    const int32_t snap = settings->ReadSnapOnFrameMode();
    if (snap < 0 || snap > kLastSnapOnFrameMode) {
        ReportProblem(Joined(FbxText(), "GlobalSettings: Invalid SnapOnFrameMode value(", snap, ")"));
        problem = true;
    }
    return problem;
}

bool FbxSceneCheck::CheckAnimStacks()
{
    if (mScene == nullptr) return false;
    bool problem = false;
    const FbxObjectQuery layers = FbxObjectQuery::ObjectType(FbxAnimLayer::StaticClassId());
    for (int32_t i = 0; i < mScene->GetAnimStackCount(); ++i) {
        const FbxObject* stack = mScene->GetAnimStack(i);
        if (stack == nullptr) continue;
        // Only sources of the layer class are counted, so j in the message is the position among
        // the stack's layers, not among all its sources. A layer is empty when nothing at all is
        // connected to its root property.
        const int32_t layerCount = stack->RootProperty().GetSrcObjectCountMatching(layers);
        for (int32_t j = 0; j < layerCount; ++j) {
            const FbxObject* layer = stack->RootProperty().GetSrcObjectMatching(layers, j);
            if (layer == nullptr || layer->RootProperty().GetSrcObjectCount() != 0) continue;
            // An empty layer is harmless to read: listed, but the status is left alone.
            problem = true;
            // The text is built only when there is a list to receive it. The return value is true
            // either way, so Validate can answer false while the status shows no error.
            if (mMessages != nullptr) {
                char text[1024];
                std::snprintf(text, sizeof(text), "Empty AnimLayer %d on AnimStack(%d) [%s]", j, i, stack->GetName());
                mMessage = text;
                AppendMessage(mMessage);
            }
        }
    }
    return problem;
}

bool FbxSceneCheck::CheckAnimCurves()
{
    if (mScene == nullptr) return false;
    bool problem = false;
    const FbxObjectQuery curves = FbxObjectQuery::ObjectType(FbxAnimCurve::StaticClassId());
    // Curves are looked up as sources of the scene itself, and the number in the messages is the
    // position in that list. Each bad key is reported, so a curve with ten of them adds ten
    // identical messages.
    const int32_t count = mScene->RootProperty().GetSrcObjectCountMatching(curves);
    for (int32_t a = 0; a < count; ++a) {
        const FbxAnimCurve* curve =
                static_cast<const FbxAnimCurve*>(mScene->RootProperty().GetSrcObjectMatching(curves, a));
        if (curve == nullptr) continue;
        for (int32_t k = 0; k < curve->KeyGetCount(); ++k) {
            const uint32_t interpolation = curve->KeyGetInterpolation(k);
            if ((interpolation & kKnownInterpolations) == 0) {
                ReportProblem(Joined(FbxText(), "AnimationCurve(", a, "): Unknown Interpolation flag"));
                problem = true;
            }
            // The tangent mode matters only for cubic keys; constant and linear keys are not
            // tested for it.
            if ((interpolation & kCubicInterpolation) != 0
                && (curve->KeyGetTangentMode(k, false) & kKnownTangentModes) == 0) {
                ReportProblem(Joined(FbxText(), "AnimationCurve(", a, "): Unknown TangentMode flag"));
                problem = true;
            }
        }
    }
    return problem;
}

// ---- geometry ----

bool FbxSceneCheck::CheckElement(const FbxLayerChannel* element, int32_t bound, const char* name, const FbxText& prefix,
                                 int32_t demandedReference)
{
    // Checks one element in the order mapping, reference, then indices or value count. The bound
    // is the number of materials or mesh components the caller expects, and 0 means no upper limit
    // for indices. An absent element is no problem.
    if (element == nullptr) return false;
    bool problem = false;
    const int32_t mapping = element->GetMappingMode();
    if (mapping < 0 || mapping > kLastMappingMode) {
        // Counted: a reported problem that left the verdict at "valid" would hide it. The element is then read as
        // mapped by control point.
        ReportProblem(Joined(prefix, "Invalid mapping mode(", mapping, ")"));
        problem = true;
    }
    // An element without mapping is not applied to any component, so its reference mode and arrays
    // are left unchecked.
    if (mapping == FbxLayerChannel::eNoMappingInformation) return problem;

    const int32_t reference = element->GetReferenceMode();
    const bool referenceValid = reference >= 0 && reference <= kLastReferenceMode;
    if (!referenceValid) {
        ReportProblem(Joined(prefix, "Invalid reference mode(", reference, ")"));
        problem = true;
    }

    bool direct = reference == FbxLayerChannel::eDirect;
    // An invalid mode is not eDirect either, so a kind that must be direct gets two messages for
    // it: the invalid value and the missing eDirect.
    if (demandedReference == eDirectOnly && !direct) {
        FbxText message = prefix;
        message += "Reference mode is not eDirect";
        ReportProblem(message);
        return true;
    }
    if (demandedReference == eIndexToDirectOnly && direct) {
        FbxText message = prefix;
        message += "Reference mode is not eIndexToDirect";
        ReportProblem(message);
        return true;
    }

    if (!direct) {
        // Indices: never below 0 (below -1 for the mappings that allow "none"), and below the bound when there is one.
        if (!referenceValid) return problem;
        const FbxLayerChannelArray* indices = element->GetIndexArray();
        const int32_t count = indices != nullptr ? indices->GetCount() : 0;
        const bool allowsNone = mapping == FbxLayerChannel::eByPolygonVertex || mapping == FbxLayerChannel::eByPolygon
                                || mapping == FbxLayerChannel::eByEdge;
        // For mappings by polygon vertex, polygon or edge, -1 stands for "no value". With a bound
        // of 4 they accept -1 to 3, while a mapping by control point accepts 0 to 3. The first bad
        // index ends the check, so an element gives at most one such message.
        const int32_t lowest = allowsNone ? -1 : 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t value = indices->GetIntAt(i);
            if (value < lowest || (bound > 0 && value >= bound)) {
                FbxText message = prefix;
                message += "Invalid index";
                ReportProblem(message);
                return true;
            }
        }
        return problem;
    }

    const FbxLayerChannelArray* values = element->GetDirectArray();
    const int32_t count = values != nullptr ? values->GetCount() : 0;
    // One value serves every component of an all-same element.
    const int32_t expected = mapping == FbxLayerChannel::eAllSame ? 1 : bound;
    // An empty direct array is accepted, and so are surplus values; only a partly filled one is a
    // problem. Normals by polygon vertex on a mesh with 24 polygon vertices fail with 20 values,
    // pass with 24 or 30, and an all-same element needs just one.
    if (count > 0 && count < expected) {
        FbxText message = prefix;
        message += "Reference mode eDirect but ";
        message += name;
        message += " DirectArray.Count (";
        message.AppendInt(count);
        message += ") < expected count (";
        message.AppendInt(expected);
        message += ")";
        ReportProblem(message);
        return true;
    }
    return problem;
}

bool FbxSceneCheck::CheckLayerElements(FbxGeometry* geometry, const FbxText& prefix)
{
    const FbxMesh* mesh = AsMesh(geometry);
    if (mesh == nullptr) return false;
    bool problem = false;
    const FbxNode* node = geometry->GetNode(0);
    // Material indices are measured against the first node that uses the mesh. Without a node the
    // count is 0, and CheckElement then tests only the lower limit of the indices.
    const int32_t materialCount = node != nullptr ? node->GetMaterialCount() : 0;

    // One row per element kind: the message tag with its %d, the name used in count messages, the
    // demanded reference mode and the getter. A null getter marks the UV row, whose layers can
    // hold several sets and are listed in the loop below.
    struct Kind {
        const char* tag;
        const char* name;
        int32_t demanded;
        const FbxLayerChannel* (*element)(const FbxGeometryLayer&);
    };
    static const Kind kKinds[] = {
            {"[LayerElementMaterial(%d)]: ", "material", eIndexToDirectOnly,
             [](const FbxGeometryLayer& l) -> const FbxLayerChannel* { return l.GetMaterials(); }},
            {"[LayerElementNormal(%d)]: ", "normals", eAnyReference,
             [](const FbxGeometryLayer& l) -> const FbxLayerChannel* { return l.GetNormals(); }},
            {"[LayerElementVertexColor(%d)]: ", "vertex color", eAnyReference,
             [](const FbxGeometryLayer& l) -> const FbxLayerChannel* { return l.VertexColorElement(); }},
            {"[LayerElementUV(%d)]: ", "uv", eAnyReference, nullptr},
            {"[LayerElementTangent(%d)]: ", "tangent", eAnyReference,
             [](const FbxGeometryLayer& l) -> const FbxLayerChannel* { return l.TangentElement(); }},
            {"[LayerElementBinormal(%d)]: ", "binormal", eAnyReference,
             [](const FbxGeometryLayer& l) -> const FbxLayerChannel* { return l.BinormalElement(); }},
            {"[LayerElementVisibility(%d)]: ", "visibility", eAnyReference,
             [](const FbxGeometryLayer& l) -> const FbxLayerChannel* { return l.VisibilityElement(); }},
            {"[LayerElementSmoothing(%d)]: ", "smoothing", eDirectOnly,
             [](const FbxGeometryLayer& l) -> const FbxLayerChannel* { return l.SmoothingElement(); }},
            {"[LayerElementVertexCrease(%d)]: ", "vertexcrease", eDirectOnly,
             [](const FbxGeometryLayer& l) -> const FbxLayerChannel* { return l.VertexCreaseElement(); }},
            {"[LayerElementEdgeCrease(%d)]: ", "edgecrease", eDirectOnly,
             [](const FbxGeometryLayer& l) -> const FbxLayerChannel* { return l.EdgeCreaseElement(); }},
            {"[LayerElementHole(%d)]: ", "hole", eDirectOnly,
             [](const FbxGeometryLayer& l) -> const FbxLayerChannel* { return l.HoleElement(); }},
    };

    for (const Kind& kind : kKinds) {
        // Numbers the elements of this kind that exist, not the layers: normals on layers 0 and 2
        // are reported as 0 and 1. The UV sets of all layers share one running number.
        int32_t n = 0;
        auto check = [&](const FbxLayerChannel* element) {
            if (element == nullptr) return;
            // The demand for eIndexToDirect doubles as the mark of the material row. Another kind
            // given that demand would have its indices measured against the material count instead
            // of the mesh's components.
            const bool materials = kind.demanded == eIndexToDirectOnly;
            const int32_t bound = materials ? materialCount : ExpectedCount(element->GetMappingMode(), *mesh);
            problem = CheckElement(element, bound, kind.name, Tagged(prefix, kind.tag, n++), kind.demanded) || problem;
        };
        for (int32_t l = 0; l < mesh->GetLayerCount(); ++l) {
            const FbxGeometryLayer* layer = mesh->GetLayer(l);
            if (layer == nullptr) continue;
            if (kind.element != nullptr) {
                check(kind.element(*layer));
                continue;
            }
            // Every UV set of the layer.
            FbxDynArray<FbxUVChannel*> uvSets;
            layer->UVElementList(uvSets);
            for (const FbxUVChannel* uv : uvSets) check(uv);
        }
    }
    return problem;
}

bool FbxSceneCheck::CheckMesh(FbxGeometry* geometry, const FbxText& label)
{
    const FbxMesh* mesh = AsMesh(geometry);
    if (mesh == nullptr) return false;
    FbxText prefix("Mesh(");
    prefix += label;
    prefix += ") ";
    // Layer elements, polygon vertices and polygon groups are checked one after the other whatever
    // the earlier ones gave, so each part can add its own messages.
    bool problem = CheckLayerElements(geometry, prefix);

    const int32_t* vertices = mesh->GetPolygonVertices();
    const int32_t controlPoints = mesh->GetControlPointsCount();
    // Each polygon vertex must name an existing control point: with 8 points the indices 0 to 7
    // are valid. A mesh without a vertex array skips the loop, and the break keeps a damaged array
    // from filling the list.
    for (int32_t i = 0; vertices != nullptr && i < mesh->GetPolygonVertexCount(); ++i) {
        if (vertices[i] < 0 || vertices[i] >= controlPoints) {
            FbxText message = prefix;
            message += "[PolygonVertices]: Invalid index";
            ReportProblem(message);
            problem = true;
            break;
        }
    }

    int32_t group = 0;
    for (int32_t l = 0; l < mesh->GetLayerCount(); ++l) {
        const FbxGeometryLayer* layer = mesh->GetLayer(l);
        const FbxLayerChannel* element = layer != nullptr ? layer->PolygonGroupElement() : nullptr;
        if (element == nullptr) continue;
        const FbxText tagged = Tagged(prefix, "[LayerElementPolygonGroup(%d)]: ", group++);
        // Polygon groups are bounded by the polygon count whatever their mapping, which is why
        // they are checked here and not as a row of the table in CheckLayerElements.
        problem = CheckElement(element, mesh->GetPolygonCount(), "polygongroup", tagged, eAnyReference) || problem;
    }
    return problem;
}

bool FbxSceneCheck::CheckNurbs(FbxGeometry* geometry, const FbxText& label)
{
    if (geometry == nullptr || !geometry->Is(FbxNurbs::StaticClassId())) return false;
    const FbxNurbs* nurbs = static_cast<const FbxNurbs*>(geometry);
    FbxText prefix("Nurbs(");
    prefix += label;
    prefix += ") ";
    bool problem = false;
    const int32_t mode = nurbs->GetSurfaceMode();
    if (mode < 0 || mode > kLastSurfaceMode) {
        ReportProblem(Joined(prefix, "Invalid surface mode(", mode, ")"));
        problem = true;
    }
    // Converted to plain integers so that values outside the enumeration can be compared and
    // printed. U and V are tested separately; a V type of 5 on "Hull" gives "Nurbs(Hull) Invalid
    // NURBS V type (5)".
    const int32_t types[2] = {static_cast<int32_t>(nurbs->GetNurbsUType()),
                              static_cast<int32_t>(nurbs->GetNurbsVType())};
    const char* const names[2] = {"U", "V"};
    for (int d = 0; d < 2; ++d) {
        if (types[d] < 0 || types[d] > kLastNurbsType) {
            FbxText message = prefix;
            message += "Invalid NURBS ";
            message += names[d];
            ReportProblem(Joined(message, " type (", types[d], ")"));
            problem = true;
        }
    }
    return problem;
}

} // namespace Tessarine::fbx
