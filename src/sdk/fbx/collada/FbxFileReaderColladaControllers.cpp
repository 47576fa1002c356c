// Controllers of the COLLADA reader: a <morph> blends its base geometry with target geometries (a blend shape
// with one channel per target, made when the controller is instanced); a <skin> binds its geometry to joint nodes
// with weights and bind matrices. Skins are built after the node tree, since their joints name nodes.
//
// A controller's source may be another controller. The chain of controllers being built is kept: a source that
// leads back into the chain is a cycle, and a chain deeper than kColladaMaxControllerDepth is refused; both are
// corrupted files. Weight counts and indices are checked against the arrays the file holds.

#include "sdk/fbx/collada/FbxFileReaderCollada.h"

#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>

namespace Tessarine::fbx {

namespace {

// The names of a Name or IDREF source, the first of each accessor group; false when the accessor asks for more
// names than the array holds.
bool ReadSourceNames(xmlNodePtr source, std::vector<FbxText>& names, bool& idrefs)
{
    names.clear();
    ColladaSourceReader reader(source, ColladaSourceReader::Kind::Name);
    idrefs = ColladaDom::IsElementNamed(reader.GetArrayElement(), "IDREF_array");
    if (!reader.IsConsistent() || !reader.SeekToFirstValue()) return false;
    const char* position = reader.GetPosition();
    names.reserve(static_cast<size_t>(reader.GetCount()));
    for (int i = 0; i < reader.GetCount(); ++i) {
        for (int c = 0; c < reader.GetStride(); ++c) {
            FbxText name;
            const char* end = position;
            if (!ParseWordText(position, name, &end)) return false;
            position = end;
            if (c == 0) names.push_back(name);
        }
    }
    return true;
}

// A matrix of 16 values as COLLADA writes them (row by row, for column vectors) in the row-vector layout: the
// transpose of the values taken in storage order.
FbxAffineMatrix MatrixFromColladaValues(const double* values)
{
    FbxAffineMatrix matrix;
    std::copy(values, values + 16, matrix.GetData());
    return matrix.Transposed();
}

} // namespace

FbxGeometry* FbxFileReaderCollada::BuildDeformedBase(const char* id, const FbxStringList& symbols)
{
    ColladaIndexEntry* entry = FindIndexEntry(id);
    if (entry != nullptr && ColladaDom::IsElementNamed(entry->element, "controller")) {
        return BuildController(id, symbols);
    }
    return BuildGeometry(id, symbols);
}

FbxGeometry* FbxFileReaderCollada::BuildController(const char* id, const FbxStringList& symbols)
{
    ColladaIndexEntry* entry = FindIndexEntry(id);
    if (entry == nullptr || !ColladaDom::IsElementNamed(entry->element, "controller")) return nullptr;
    if (entry->object != nullptr) return AsGeometry(entry->object);

    const FbxText key(id);
    if (std::find(mControllerChain.begin(), mControllerChain.end(), key) != mControllerChain.end()) {
        PostError((FbxText("The source of <controller> \"") + key + "\" leads back to itself").GetChars());
        SetCorrupted(entry->element, "the controller's source leads back to itself");
        return nullptr;
    }
    if (mControllerChain.size() >= static_cast<size_t>(kColladaMaxControllerDepth)) {
        PostError((FbxText("Too many nested controllers at <controller> \"") + key + "\"").GetChars());
        SetCorrupted(
                entry->element,
                ("controllers nested deeper than " + std::to_string(kColladaMaxControllerDepth) + " levels").c_str());
        return nullptr;
    }
    // A controller that gave nothing once gives nothing again (its errors are posted already).
    if (!mControllersTried.insert(key).second) return nullptr;

    mControllerChain.push_back(key);
    xmlNodePtr element = entry->element;
    FbxGeometry* result = nullptr;
    if (xmlNodePtr morph = ColladaDom::FindChildElement(element, "morph")) {
        result = BuildMorph(morph, symbols);
    } else if (xmlNodePtr skin = ColladaDom::FindChildElement(element, "skin")) {
        result = BuildDeformedBase(ColladaDom::GetSourceFragment(skin).GetChars(), symbols);
        if (result != nullptr) mPendingSkins[key] = skin;
    }
    mControllerChain.pop_back();

    entry->object = result;
    return result;
}

FbxGeometry* FbxFileReaderCollada::BuildMorph(xmlNodePtr morph, const FbxStringList& symbols)
{
    if (!ColladaDom::IsElementNamed(morph, "morph")) return nullptr;
    FbxGeometry* base = BuildDeformedBase(ColladaDom::GetSourceFragment(morph).GetChars(), symbols);
    if (base == nullptr) return nullptr;

    FbxBlendShape* blendShape = FbxBlendShape::CreateIn(mScene, "");
    if (blendShape == nullptr) return base;
    base->AttachDeformer(blendShape);

    xmlNodePtr targets = ColladaDom::FindChildElement(morph, "targets");
    xmlNodePtr targetSource = ColladaDom::FindInputSource(targets, "MORPH_TARGET", mSourceIndex);
    xmlNodePtr weightSource = ColladaDom::FindInputSource(targets, "MORPH_WEIGHT", mSourceIndex);
    if (targetSource == nullptr || weightSource == nullptr) return base;
    std::vector<FbxText> targetIds;
    bool idrefs = false;
    std::vector<double> weights;
    int weightCount = 0;
    if (!ReadSourceNames(targetSource, targetIds, idrefs) || !ReadSourceValues(weightSource, 1, weights, weightCount)) {
        SetCorrupted(targets, "the morph targets or weights cannot be read");
        return base;
    }

    const size_t pairs = std::min(targetIds.size(), weights.size());
    for (size_t i = 0; i < pairs; ++i) {
        // A target that yields no geometry gives no shape and no channel.
        FbxGeometry* target = BuildGeometry(targetIds[i].GetChars(), symbols);
        if (target == nullptr) continue;
        FbxShape* shape = FbxShape::CreateIn(mScene, target->GetName());
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(mScene, "");
        if (shape == nullptr || channel == nullptr) continue;
        const int count = target->GetControlPointsCount();
        shape->InitControlPoints(count);
        FbxVec4d* to = shape->GetControlPoints();
        const FbxVec4d* from = target->GetControlPoints();
        for (int k = 0; to != nullptr && from != nullptr && k < count; ++k) to[k] = from[k];
        blendShape->AddBlendShapeChannel(channel);
        channel->AddTargetShape(shape, 100.0);
        channel->DeformPercent.Set(weights[i] * 100.0);
    }
    return base;
}

bool FbxFileReaderCollada::BuildSkin(xmlNodePtr skinElement)
{
    xmlNodePtr controller = skinElement->parent;
    FbxSkin* skin = FbxSkin::CreateIn(mScene, "");
    if (skin == nullptr) return false;
    ColladaDom::SetNameAndColladaId(skin, ColladaDom::GetAttribute(controller, "name").GetChars(),
                                    ColladaDom::GetAttribute(controller, "id").GetChars());

    ColladaIndexEntry* entry = FindIndexEntry(ColladaDom::GetSourceFragment(skinElement).GetChars());
    if (entry == nullptr || entry->object == nullptr) return false;
    FbxGeometry* geometry = AsGeometry(entry->object);
    if (geometry == nullptr) return false;

    // Joints: a cluster per name, in order, linked to the node the name gives when there is one.
    std::vector<FbxCluster*> clusters;
    xmlNodePtr joints = ColladaDom::FindChildElement(skinElement, "joints");
    if (xmlNodePtr jointSource = ColladaDom::FindInputSource(joints, "JOINT", mSourceIndex)) {
        std::vector<FbxText> names;
        bool idrefs = false;
        if (!ReadSourceNames(jointSource, names, idrefs)) {
            SetCorrupted(jointSource, "the joint names cannot be read");
            names.clear();
        }
        const std::map<FbxText, FbxNode*>& nodes = idrefs ? mNodesById : mNodesBySid;
        for (const FbxText& name : names) {
            const auto found = nodes.find(name);
            FbxNode* node = found != nodes.end() ? found->second : nullptr;
            if (node == nullptr) {
                PostError((FbxText(idrefs ? "There is no joint element with ID \"" : "There is no joint element with SID \"")
                           + name + "\"")
                                  .GetChars());
            }
            FbxCluster* cluster = FbxCluster::CreateIn(mScene, name.GetChars());
            if (cluster == nullptr) continue;
            cluster->SetLinkMode(0);
            if (node != nullptr) cluster->SetLink(node);
            clusters.push_back(cluster);
            skin->AddCluster(cluster);
        }
    }

    ReadSkinWeights(ColladaDom::FindChildElement(skinElement, "vertex_weights"), geometry, clusters);
    geometry->AttachDeformer(skin);

    // Bind poses, one per node carrying the geometry.
    xmlNodePtr inverseSource = ColladaDom::FindInputSource(joints, "INV_BIND_MATRIX", mSourceIndex);
    if (clusters.empty() || inverseSource == nullptr) return true;
    std::vector<double> matrices;
    int matrixCount = 0;
    if (!ReadSourceValues(inverseSource, 16, matrices, matrixCount)) {
        SetCorrupted(inverseSource, "the inverse bind matrices do not hold 16 numbers each");
        return true;
    }
    FbxAffineMatrix bindShape;
    ColladaDom::ReadElementMatrix(ColladaDom::FindChildElement(skinElement, "bind_shape_matrix"), bindShape);
    bool warned = false;
    for (int n = 0; n < geometry->GetNodeCount(); ++n) {
        FbxNode* node = geometry->GetNode(n);
        if (node == nullptr) continue;
        FbxPose* pose = FbxPose::CreateIn(mScene, node->GetName());
        if (pose == nullptr) continue;
        pose->SetPoseKind(true);
        // The mesh at bind time. The inverse bind matrices take world points to the joints, so the mesh's bind
        // matrix is its world transform at bind time: the bind shape matrix, as COLLADA's skinning reads it; in
        // a file of Blender's exporter the bind shape matrix places the mesh within the node that instances it
        // (Blender writes a mesh parented to its armature as a node below the armature's, its offset from the
        // rig in the bind shape matrix, and draws the skin with the rig's place applied), so the node's world
        // transform follows. Blender 2.80's exporter wrote it so too: it gives the bind shape, inverse bind and
        // node matrices that 3.4 writes for the same rig.
        const FbxAffineMatrix global = node->EvaluateGlobalTransform();
        const FbxAffineMatrix meshBind = mBindShapeBelowNode ? global.Multiply(bindShape) : bindShape;
        pose->Add(node, FbxMatrix4x4(mBindShapeBelowNode ? meshBind : bindShape.Multiply(global)));
        const size_t usable = std::min(clusters.size(), static_cast<size_t>(matrixCount));
        for (size_t i = 0; i < usable; ++i) {
            FbxCluster* cluster = clusters[i];
            cluster->StoreMeshBindMatrix(meshBind);
            FbxAffineMatrix link;
            if (!MatrixFromColladaValues(&matrices[16 * i]).TryInverse(link) && !warned) {
                // The joint's bind transform cannot come from a singular matrix; the identity stands in for it.
                PostWarning((FbxText("The inverse bind matrix of joint \"") + cluster->GetName()
                             + "\" cannot be inverted; the identity is used")
                                    .GetChars());
                warned = true;
            }
            if (FbxNode* linked = cluster->GetLink()) pose->Add(linked, FbxMatrix4x4(link));
            cluster->StoreLinkBindMatrix(link);
        }
    }
    return true;
}

void FbxFileReaderCollada::ReadSkinWeights(xmlNodePtr vertexWeights, FbxGeometry* geometry,
                                           const std::vector<FbxCluster*>& clusters)
{
    if (vertexWeights == nullptr) return;
    int count = 0;
    ColladaDom::ReadIntAttribute(vertexWeights, "count", count);
    std::vector<double> weights;
    int weightCount = 0;
    if (xmlNodePtr weightSource = ColladaDom::FindInputSource(vertexWeights, "WEIGHT", mSourceIndex)) {
        if (!ReadSourceValues(weightSource, 1, weights, weightCount)) {
            SetCorrupted(weightSource, "the weights cannot be read");
            return;
        }
    }
    // Each influence is a group of values in <v>: the joint index at the JOINT input's offset, the weight index at
    // the WEIGHT input's.
    int jointOffset = 0;
    int weightOffset = 1;
    int largestOffset = 1;
    for (xmlNodePtr input = ColladaDom::FindChildElement(vertexWeights, "input"); input != nullptr;
         input = ColladaDom::FindChildElement(vertexWeights, "input", input)) {
        int offset = 0;
        if (!ColladaDom::ReadIntAttribute(input, "offset", offset)) continue;
        if (offset < 0 || offset > 64) {
            SetCorrupted(input, ("an input offset of " + std::to_string(offset) + ", outside 0 to 64").c_str());
            return;
        }
        largestOffset = std::max(largestOffset, offset);
        if (ColladaDom::AttributeEquals(input, "semantic", "JOINT")) jointOffset = offset;
        if (ColladaDom::AttributeEquals(input, "semantic", "WEIGHT")) weightOffset = offset;
    }
    const size_t stride = static_cast<size_t>(largestOffset) + 1;

    std::vector<int> vcount;
    std::vector<int> v;
    if (!ReadElementInts(ColladaDom::FindChildElement(vertexWeights, "vcount"), vcount)
        || !ReadElementInts(ColladaDom::FindChildElement(vertexWeights, "v"), v)) {
        SetCorrupted(vertexWeights, "<vcount> or <v> does not hold integers");
        return;
    }
    // The count may not claim more points than <vcount> describes, nor more than the geometry has.
    if (count < 0 || static_cast<size_t>(count) > vcount.size() || count > geometry->GetControlPointsCount()) {
        SetCorrupted(vertexWeights,
                     ("a count of " + std::to_string(count) + " for " + std::to_string(vcount.size())
                      + " <vcount> entries and " + std::to_string(geometry->GetControlPointsCount()) + " points")
                             .c_str());
        count = std::min({std::max(count, 0), static_cast<int>(vcount.size()), geometry->GetControlPointsCount()});
    }
    bool badWeight = false;
    bool badJoint = false;
    size_t at = 0;
    for (int point = 0; point < count; ++point) {
        const int influences = vcount[point];
        if (influences < 0 || static_cast<size_t>(influences) > (v.size() - at) / stride) {
            SetCorrupted(vertexWeights, ("point " + std::to_string(point) + " has " + std::to_string(influences)
                                         + " influences, more than <v> holds")
                                                .c_str());
            return;
        }
        for (int k = 0; k < influences; ++k, at += stride) {
            const int joint = v[at + jointOffset];
            const int weightIndex = v[at + weightOffset];
            double weight = 0.0;
            if (weightIndex < 0 || weightIndex >= static_cast<int>(weights.size())) {
                badWeight = true;
            } else {
                weight = weights[weightIndex];
            }
            if (joint >= 0 && joint < static_cast<int>(clusters.size())) {
                clusters[joint]->AddControlPointIndex(point, weight);
            } else if (joint != -1) {
                // -1 is the bind shape itself; any other index outside the joints is damage.
                badJoint = true;
            }
        }
    }
    if (badWeight) {
        GetStatus().SetRefusal(1, "Bad weight index detected", Place(vertexWeights),
                               "a weight index outside the skin's weights");
    }
    if (badJoint) SetCorrupted(vertexWeights, "a joint index outside the skin's joints");
}

} // namespace Tessarine::fbx
