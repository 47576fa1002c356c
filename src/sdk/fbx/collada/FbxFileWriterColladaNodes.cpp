// The node pass of the COLLADA writer: the visual scene, one "node" element per FBX node below the root node, each
// node's local transform (one matrix, or the decomposed pivot stack), what its attribute becomes (a geometry,
// controller, camera or light instance, a joint, or a warning), and the "scene" element.

#include "sdk/fbx/collada/FbxFileWriterCollada.h"

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"

#include <libxml/tree.h>

#include <cmath>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Deepest node nesting written; deeper subtrees are left out with an error rather than overflowing the stack.
constexpr int kMaxNodeDepth = 1000;
constexpr double kZero = 1e-6;

// Reinterprets the pointer for libxml2, whose text type is unsigned char. Nothing is copied or
// re-encoded, so the bytes must already be in the encoding libxml2 works in, UTF-8.
const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Tests the components one by one, not the length. A NaN component fails its comparison and so
// counts as zero here and in IsNotOne.
bool IsNonZero(const FbxVec4d& v) { return std::fabs(v.x) >= kZero || std::fabs(v.y) >= kZero || std::fabs(v.z) >= kZero; }

bool IsNotOne(const FbxVec4d& v)
{
    return std::fabs(v.x - 1.0) >= kZero || std::fabs(v.y - 1.0) >= kZero || std::fabs(v.z - 1.0) >= kZero;
}

FbxVec4d ReadDouble3(const FbxDouble3Property& property)
{
    // The zeros are what the caller gets if Get leaves the array untouched.
    double value[3] = {0.0, 0.0, 0.0};
    property.Get(value);
    return FbxVec4d(value[0], value[1], value[2]);
}

// A null sid leaves the attribute out, as the pivot node does. A null parent passes through as a
// null result, because the helpers below accept null elements.
ColladaXmlNode* AddVectorElement(ColladaXmlNode* parent, const char* name, const char* sid, const FbxVec4d& v)
{
    const double values[3] = {v.x, v.y, v.z};
    ColladaXmlNode* element = FbxFileWriterCollada::AddTextElement(parent, name, FbxFileWriterCollada::ToText(values, 3));
    if (sid != nullptr) FbxFileWriterCollada::SetAttributeText(element, "sid", sid);
    return element;
}

// "rotate" about one principal axis: the axis text, then the angle.
void AddAxisRotation(ColladaXmlNode* parent, const char* sid, int axis, double angle)
{
    // The axis is an index: 0 for X, 1 for Y, 2 for Z. Axis 1 with an angle of 30 gives "0 1 0
    // 30". The angle is in degrees, as COLLADA's "rotate" expects.
    const double values[4] = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0, angle};
    ColladaXmlNode* element = FbxFileWriterCollada::AddTextElement(parent, "rotate", FbxFileWriterCollada::ToText(values, 4));
    FbxFileWriterCollada::SetAttributeText(element, "sid", sid);
}

// The schema wants a node's (a visual scene's) "extra" after its child nodes: the element's own "extra" children
// are moved behind everything else.
void MoveExtraToEnd(ColladaXmlNode* element)
{
    // The elements are collected before any of them is moved. Moving them during the walk would
    // put them ahead of the walk again at the end of the list, and it would not finish. Several
    // "extra" children keep their order among themselves.
    std::vector<ColladaXmlNode*> extras;
    for (ColladaXmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, X("extra"))) extras.push_back(child);
    }
    for (ColladaXmlNode* extra : extras) {
        xmlUnlinkNode(extra);
        xmlAddChild(element, extra);
    }
}

// Gives -1 for a node without an attribute, so callers can compare or switch on the type without a
// null check. A static_cast of the attribute is valid only after this has matched the type.
int AttributeType(const FbxNode* node)
{
    const FbxNodeAttribute* attribute = node->GetNodeAttribute();
    return attribute != nullptr ? attribute->GetAttributeType() : -1;
}

} // namespace

// Adds up the clusters of the geometry's skins. A skin without clusters adds nothing, so such a
// mesh is treated as unskinned. WriteNodeTransform uses the count to leave the transform out, and
// WriteNodeInstance uses it to choose between a geometry and a controller instance.
int FbxFileWriterCollada::SkinClusterCount(const FbxGeometry* geometry)
{
    if (geometry == nullptr) return 0;
    int clusters = 0;
    const int32_t skins = geometry->GetDeformerCount(FbxDeformer::eSkin);
    for (int32_t i = 0; i < skins; ++i) {
        const auto* skin = static_cast<const FbxSkin*>(geometry->GetDeformer(i, FbxDeformer::eSkin));
        if (skin != nullptr) clusters += skin->GetClusterCount();
    }
    return clusters;
}

// Builds the visual scene detached and hangs it into its library at the end. The returned "scene"
// element has no parent yet, so the caller has to attach or free it. Null comes back for a null
// scene or when an element cannot be allocated.
ColladaXmlNode* FbxFileWriterCollada::WriteVisualScene(FbxScene* scene)
{
    if (scene == nullptr) return nullptr;
    ColladaXmlNode* visualScene = xmlNewNode(nullptr, X("visual_scene"));
    if (visualScene == nullptr) return nullptr;
    const FbxText& sceneId = ObjectId(scene);
    SetAttributeText(visualScene, "id", sceneId);
    SetAttributeText(visualScene, "name", NameText(scene));
    // The root node itself gets no element: its children become the top level of the visual scene,
    // at depth 1. A scene without a root still yields a valid, empty visual scene with its time
    // data.
    if (FbxNode* root = scene->GetRootNode()) {
        for (int32_t i = 0; i < root->GetChildCount(); ++i) WriteNodeTree(visualScene, root->GetChild(i), 1);
    }
    // Runs after the node walk, because the walk is what meets the geometries and hands out their
    // ids.
    WritePendingControllerGeometries();
    ColladaXmlNode* extra = AddEmptyElement(visualScene, "extra");
    WriteFrameRateExtra(extra, scene);
    WriteTimeSpanExtra(extra, scene);

    ColladaXmlNode* sceneElement = xmlNewNode(nullptr, X("scene"));
    ColladaXmlNode* instance = AddEmptyElement(sceneElement, "instance_visual_scene");
    SetAttributeText(instance, "url", FbxText("#") + sceneId);
    // This comes after "extra" was added, so whatever it appends to the visual scene lands behind
    // "extra". MoveExtraToEnd therefore has to follow it.
    WriteSceneAmbientLight(visualScene);
    MoveExtraToEnd(visualScene);
    xmlAddChild(GetLibrary("library_visual_scenes"), visualScene);
    return sceneElement;
}

void FbxFileWriterCollada::WriteFrameRateExtra(ColladaXmlNode* extra, FbxScene* scene)
{
    FbxGlobalSettings* settings = scene != nullptr ? scene->GetGlobalSettings() : nullptr;
    // The rate written when the scene has no global settings.
    double rate = 30.0;
    if (settings != nullptr) {
        const int32_t mode = settings->GetTimeMode();
        // The custom mode stands for no fixed rate, so its value is read from the settings. The
        // other modes are looked up by the mode number.
        rate = mode == FbxTickTime::eCustom ? settings->ReadCustomFrameRate() : FbxTickTime::GetFrameRate(mode);
    }
    ColladaXmlNode* technique = AddEmptyElement(extra, "technique");
    SetAttributeText(technique, "profile", "MAX3D");
    AddTextElement(technique, "frame_rate", rate);
}

void FbxFileWriterCollada::WriteTimeSpanExtra(ColladaXmlNode* extra, FbxScene* scene)
{
    FbxGlobalSettings* settings = scene != nullptr ? scene->GetGlobalSettings() : nullptr;
    // Without global settings the span keeps its default-constructed value, and both times are
    // still written, in seconds.
    FbxTickTimeSpan span;
    if (settings != nullptr) settings->ReadTimelineSpan(span);
    ColladaXmlNode* technique = AddEmptyElement(extra, "technique");
    SetAttributeText(technique, "profile", "FCOLLADA");
    AddTextElement(technique, "start_time", span.GetStart().GetSecondsDouble());
    AddTextElement(technique, "end_time", span.GetStop().GetSecondsDouble());
}

// Writes a node before its children, so the children can be appended to its element. The children
// of the root come in with depth 1, so depth 1000 is still written and depth 1001 is refused. A
// refused node takes its whole subtree with it, while its siblings carry on.
ColladaXmlNode* FbxFileWriterCollada::WriteNodeTree(ColladaXmlNode* parent, FbxNode* node, int depth)
{
    if (node == nullptr) return nullptr;
    ColladaXmlNode* element = depth <= kMaxNodeDepth ? WriteNodeElement(parent, node) : nullptr;
    if (element == nullptr) {
        ReportError((FbxText("Could not export node ") + node->GetNameText()).GetChars());
        return nullptr;
    }
    for (int32_t i = 0; i < node->GetChildCount(); ++i) WriteNodeTree(element, node->GetChild(i), depth + 1);
    // WriteNodeElement has already added "extra" by now, and the loop above appended the child
    // nodes behind it, so the move must wait until the loop is done.
    MoveExtraToEnd(element);
    return element;
}

// Returns the node's own element even when a pivot element was put below it. WriteNodeTree hangs
// the child nodes on the returned element, which keeps them outside the pivot. Null means that not
// even the element could be created.
ColladaXmlNode* FbxFileWriterCollada::WriteNodeElement(ColladaXmlNode* parent, FbxNode* node)
{
    ColladaXmlNode* element = AddEmptyElement(parent, "node");
    if (element == nullptr) return nullptr;
    const FbxText name = NameText(node);
    SetAttributeText(element, "name", name);
    SetAttributeText(element, "id", ObjectId(node));
    // Display layers are found among the objects the node's root property is connected to. The
    // loop stops at the first one, so a node in several layers is written with one layer name.
    for (int32_t i = 0; i < node->RootProperty().GetDstObjectCount(); ++i) {
        FbxObject* destination = node->RootProperty().GetDstObject(i);
        if (destination != nullptr && destination->Is(FbxDisplayLayer::StaticClassId())) {
            // "layer" is a list of names: a blank would split one layer into two.
            SetAttributeText(element, "layer", NameText(destination));
            break;
        }
    }
    // The sid is scoped by the parent element only, and must be an NCName: the id's form serves.
    SetAttributeText(element, "sid", ObjectId(node));

    // A node whose transform or instance cannot be written stays in the file without it (its children follow);
    // the failure is reported and does not decide the whole write, whatever node happens to come last.
    if (!WriteNodeTransform(element, node)) {
        ReportError((FbxText("Could not export the transform of node ") + node->GetNameText()).GetChars());
        return element;
    }

    ColladaXmlNode* instanceParent = element;
    // The geometric transform moves a node's attribute but not its child nodes. It goes into an
    // extra "-Pivot" node that holds just the instance; written on the node's own element, it
    // would shift the children too.
    const FbxVec4d gt = node->GetGeometricTranslation(0);
    const FbxVec4d gr = node->GetGeometricRotation(0);
    const FbxVec4d gs = node->GetGeometricScaling(0);
    if (IsNonZero(gt) || IsNonZero(gr) || IsNotOne(gs)) {
        ColladaXmlNode* pivot = AddEmptyElement(element, "node");
        SetAttributeText(pivot, "id", DerivedId(node, "-Pivot"));
        SetAttributeText(pivot, "name", name + "-Pivot");
        AddVectorElement(pivot, "translate", nullptr, gt);
        // Turns the Euler angles into one axis and angle through a quaternion. A quaternion with x
        // = 0.7071 and w = 0.7071 gives 2 * acos(0.7071) = 90 degrees about "1 0 0".
        const FbxQuat q = FbxQuat::ConstructFromEuler(gr.x, gr.y, gr.z);
        // Rounding can push w slightly past 1 or -1, where acos returns NaN, and that would end up
        // as text in the file.
        const double w = std::fmax(-1.0, std::fmin(1.0, q.w));
        double angle = 2.0 * std::acos(w) * 57.29577951308232;
        const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        double axis[3] = {0.0, 0.0, 0.0};
        // With a vector part this short there is no rotation and no usable direction. Dividing by
        // the length would blow up rounding noise or divide by zero, so the axis stays zero and
        // the angle is set to zero.
        if (length > 9.999999974752427e-7) {
            axis[0] = q.x / length;
            axis[1] = q.y / length;
            axis[2] = q.z / length;
        } else {
            angle = 0.0;
        }
        const double rotate[4] = {axis[0], axis[1], axis[2], angle};
        AddTextElement(pivot, "rotate", ToText(rotate, 4));
        if (IsNotOne(gs)) AddVectorElement(pivot, "scale", nullptr, gs);
        instanceParent = pivot;
    }

    // Without a geometric offset the instance goes straight below the node's element, otherwise
    // below the pivot. The "extra" data that follows belongs to the node's element in both cases,
    // and is left out if the instance failed.
    const bool instanced = WriteNodeInstance(instanceParent, node);
    if (!instanced) ReportError((FbxText("Could not export the content of node ") + node->GetNameText()).GetChars());
    if (instanced) {
        ColladaXmlNode* extra = AddEmptyElement(element, "extra");
        ColladaXmlNode* technique = AddEmptyElement(extra, "technique");
        SetAttributeText(technique, "profile", "FCOLLADA");
        double visibility = 1.0;
        node->Visibility.Get(visibility);
        AddTextElement(technique, "visibility", visibility);
        // ObjectId reserves the target's id on first use, so the reference holds even if the
        // target node is written later in the walk or was written before.
        if (FbxNode* target = node->GetLookAtTarget()) {
            ColladaXmlNode* fbx = AddEmptyElement(extra, "technique");
            SetAttributeText(fbx, "profile", "FBX");
            AddTextElement(fbx, "target", FbxText("#") + ObjectId(target));
        }
    }
    return element;
}

// Adds the transform elements in the order COLLADA composes them: the last one written acts on a
// point first. Changing the order of the steps below changes the resulting pose.
bool FbxFileWriterCollada::WriteNodeTransform(ColladaXmlNode* nodeElement, FbxNode* node)
{
    // A mesh with skin clusters gets no transform elements at all. The type test must come first,
    // since it is what makes the cast to a geometry valid.
    if (AttributeType(node) == static_cast<int>(FbxAttributeType::Mesh) &&
        SkinClusterCount(static_cast<const FbxGeometry*>(node->GetNodeAttribute())) > 0) {
        return true;
    }
    if (m_singleMatrix) {
        const FbxTickTime zero(0);
        // The local matrix is worked out from global transforms: the inverse of the parent's
        // global times the node's own, both at time zero. Pivots, offsets and rotation order are
        // thereby folded into one matrix, and animation contributes its pose at time zero.
        FbxAffineMatrix local = node->EvaluateGlobalTransform(zero, 1);
        FbxNode* parent = node->GetParent();
        if (parent != nullptr) {
            FbxAffineMatrix parentInverse;
            parent->EvaluateGlobalTransform(zero, 1).TryInverse(parentInverse);
            local = parentInverse.Multiply(local);
        }
        double values[16];
        for (int c = 0; c < 4; ++c) {
            // Rows and columns are swapped on the way out: the element at row 3, column 0 goes to
            // position 3, the end of the first written row. COLLADA reads the 16 numbers row by
            // row and expects the translation in the last column.
            for (int r = 0; r < 4; ++r) values[c * 4 + r] = local.ElementAt(r, c);
        }
        ColladaXmlNode* matrix = AddTextElement(nodeElement, "matrix", ToText(values, 16));
        SetAttributeText(matrix, "sid", "matrix");
        return true;
    }

    const FbxVec4d t = ReadDouble3(node->LclTranslation);
    const FbxVec4d r = ReadDouble3(node->LclRotation);
    const FbxVec4d s = ReadDouble3(node->LclScaling);
    const FbxVec4d rotationOffset = node->PivotRotationOffset(0);
    const FbxVec4d rotationPivot = node->PivotRotationPivot(0);
    const FbxVec4d scalingOffset = node->PivotScalingOffset(0);
    const FbxVec4d scalingPivot = node->PivotScalingPivot(0);
    // When the rotation space applies to limits only, pre- and post-rotation have no part in the
    // node's pose and are taken as zero, so their elements drop out below.
    const bool limitOnly = node->GetRotationSpaceForLimitOnly(0);
    const FbxVec4d pre = limitOnly ? FbxVec4d(0, 0, 0) : node->PivotPreRotation(0);
    const FbxVec4d post = limitOnly ? FbxVec4d(0, 0, 0) : node->PivotPostRotation(0);
    const auto negate = [](const FbxVec4d& v) { return FbxVec4d(-v.x, -v.y, -v.z); };

    // An animated channel is written even at its neutral value, because an animation needs an
    // element with that sid to aim at. The same goes for the rotation and scale steps.
    if (IsNonZero(t) || IsTranslationAnimated(node)) AddVectorElement(nodeElement, "translate", "translate", t);
    if (IsNonZero(rotationOffset)) AddVectorElement(nodeElement, "translate", "rotatePivotTranslation", rotationOffset);
    // The rotation pivot is moved in here and taken back out by "rotatePivotInverse" after the
    // rotations. A pivot of (0, 5, 0) gives "0 5 0" before them and "0 -5 0" behind them; dropping
    // one of the two would shift the node.
    if (IsNonZero(rotationPivot)) AddVectorElement(nodeElement, "translate", "rotatePivot", rotationPivot);
    if (std::fabs(pre.z) >= kZero) AddAxisRotation(nodeElement, "jointOrientZ", 2, pre.z);
    if (std::fabs(pre.y) >= kZero) AddAxisRotation(nodeElement, "jointOrientY", 1, pre.y);
    if (std::fabs(pre.x) >= kZero) AddAxisRotation(nodeElement, "jointOrientX", 0, pre.x);

    int32_t order = 0;
    node->PivotRotationOrder(0, order);
    // Each row lists the axes in the order written, which is the reverse of the order applied.
    // Order 0 (X first, then Y, then Z) is written Z, Y, X; order 1 (X, Z, Y) is written Y, Z, X.
    // Values outside 0 to 5 fall to the last row, which repeats the row of order 0.
    static const int kOrders[7][3] = {{2, 1, 0}, {1, 2, 0}, {0, 2, 1}, {2, 0, 1}, {1, 0, 2}, {0, 1, 2}, {2, 1, 0}};
    const int* axes = kOrders[(order >= 0 && order <= 5) ? order : 6];
    static const char* const kSids[3] = {"rotateX", "rotateY", "rotateZ"};
    const double angles[3] = {r.x, r.y, r.z};
    for (int k = 0; k < 3; ++k) {
        const int axis = axes[k];
        // Any order other than 0 forces all three rotations out, zero angles included, so the file
        // shows the sequence of axes. With order 0 a zero angle without animation is left out.
        const bool write = std::fabs(angles[axis]) >= kZero || order != 0 || IsRotationChannelAnimated(node, axis);
        if (write) AddAxisRotation(nodeElement, kSids[axis], axis, angles[axis]);
    }

    if (std::fabs(post.z) >= kZero) AddAxisRotation(nodeElement, "post-rotationZ", 2, post.z);
    if (std::fabs(post.y) >= kZero) AddAxisRotation(nodeElement, "post-rotationY", 1, post.y);
    if (std::fabs(post.x) >= kZero) AddAxisRotation(nodeElement, "post-rotationX", 0, post.x);
    if (IsNonZero(rotationPivot)) AddVectorElement(nodeElement, "translate", "rotatePivotInverse", negate(rotationPivot));
    if (IsNonZero(scalingOffset)) AddVectorElement(nodeElement, "translate", "scalePivotTranslation", scalingOffset);
    // The scaling pivot pairs with "scalePivotInverse" below in the same way, so the scale acts
    // about that point. Both use the same test and are written or left out together.
    if (IsNonZero(scalingPivot)) AddVectorElement(nodeElement, "translate", "scalePivot", scalingPivot);
    if (IsNotOne(s) || IsScalingAnimated(node)) AddVectorElement(nodeElement, "scale", "scale", s);
    if (IsNonZero(scalingPivot)) AddVectorElement(nodeElement, "translate", "scalePivotInverse", negate(scalingPivot));
    return true;
}

// True means the node is done, including the types COLLADA cannot hold, which give a warning and
// keep their transform. False means that an instance was due but its library element could not be
// made; WriteNodeElement then reports an error.
bool FbxFileWriterCollada::WriteNodeInstance(ColladaXmlNode* element, FbxNode* node)
{
    const FbxText name = node->GetNameText();
    const FbxText onlyTransform = FbxText("Only the transform data of node: '") + name + "' will be saved.";
    switch (AttributeType(node)) {
    case -1: return true;
    case static_cast<int>(FbxAttributeType::Null):
        ReportWarning((FbxText("'Null' type not supported by COLLADA. ") + onlyTransform).GetChars());
        return true;
    case static_cast<int>(FbxAttributeType::Marker):
        ReportWarning((FbxText("'Marker' type not supported by COLLADA. ") + onlyTransform).GetChars());
        return true;
    case static_cast<int>(FbxAttributeType::Skeleton): SetAttributeText(element, "type", "JOINT"); return true;
    case static_cast<int>(FbxAttributeType::Mesh):
    case static_cast<int>(FbxAttributeType::Nurbs):
    case static_cast<int>(FbxAttributeType::Patch): break;
    case static_cast<int>(FbxAttributeType::Camera): {
        ColladaXmlNode* camera = WriteCameraToLibrary(node);
        if (camera == nullptr) return false;
        ColladaXmlNode* instance = AddEmptyElement(element, "instance_camera");
        // The id is read back from the library element, so the reference matches whatever id was
        // given there. xmlGetProp returns a copy that belongs to the caller, hence the xmlFree
        // after its last use.
        xmlChar* id = xmlGetProp(camera, X("id"));
        SetAttributeText(instance, "url", FbxText("#") + reinterpret_cast<const char*>(id ? id : X("")));
        xmlFree(id);
        return true;
    }
    case static_cast<int>(FbxAttributeType::CameraSwitcher):
        ReportWarning((FbxText("'CameraSwitcher' type not supported by COLLADA. ") + onlyTransform).GetChars());
        return true;
    case static_cast<int>(FbxAttributeType::Light): {
        ColladaXmlNode* light = WriteLightToLibrary(node);
        if (light == nullptr) return false;
        ColladaXmlNode* instance = AddEmptyElement(element, "instance_light");
        xmlChar* id = xmlGetProp(light, X("id"));
        SetAttributeText(instance, "url", FbxText("#") + reinterpret_cast<const char*>(id ? id : X("")));
        xmlFree(id);
        return true;
    }
    default:
        ReportWarning((FbxText("Unknown type. ") + onlyTransform).GetChars());
        return true;
    }

    // Geometry: meshes (triangulated with the option), NURBS and patches (always tessellated).
    const int type = AttributeType(node);
    if (type != static_cast<int>(FbxAttributeType::Mesh)) {
        ReportWarning((FbxText("Nurbs and Patches not supported by COLLADA. ") + "Node '" + name +
                       "' will be triangulated.")
                          .GetChars());
    }
    if (type != static_cast<int>(FbxAttributeType::Mesh) || m_triangulate) {
        FbxMeshConversion conversion(node->GetManager());
        // This changes the scene's own geometry, not a copy made for the export. The code below
        // therefore asks the node for its attribute again instead of keeping a pointer from before
        // the conversion.
        conversion.Triangulate(node->GetNodeAttribute(), true, false);
    }
    ColladaXmlNode* geometryElement = WriteGeometryElement(node);
    if (geometryElement == nullptr) return false;
    auto* geometry = static_cast<FbxGeometry*>(node->GetNodeAttribute());
    const int clusters = SkinClusterCount(geometry);
    const int shapes = geometry != nullptr ? geometry->GetShapeCount() : 0;
    ColladaXmlNode* instance = nullptr;
    if (clusters == 0 && shapes == 0) {
        instance = AddEmptyElement(element, "instance_geometry");
        xmlChar* id = xmlGetProp(geometryElement, X("id"));
        SetAttributeText(instance, "url", FbxText("#") + reinterpret_cast<const char*>(id ? id : X("")));
        xmlFree(id);
    } else {
        instance = AddEmptyElement(element, "instance_controller");
        SetAttributeText(instance, "url",
                         FbxText("#") + DerivedId(node, clusters > 0 ? "Controller" : "-lib-morph"));
    }

    // Material binding from layer 0: the diffuse textures used as materials, then the node's materials.
    const FbxGeometryLayer* layer = geometry != nullptr ? geometry->GetLayer(0) : nullptr;
    const FbxTextureChannel* diffuse = layer != nullptr ? layer->GetTextures(kFbxLayerTextureDiffuse) : nullptr;
    const FbxLayerChannelArray* textures = diffuse != nullptr ? diffuse->GetDirectArray() : nullptr;
    const int textureCount = textures != nullptr ? textures->GetCount() : 0;
    // The node's materials count only if layer 0 has a material element; without one, no part of
    // the geometry is assigned to them.
    const int materialCount = layer != nullptr && layer->GetMaterials() != nullptr ? node->GetMaterialCount() : 0;
    if (textureCount <= 0 && materialCount <= 0) return true;
    ColladaXmlNode* bind = AddEmptyElement(instance, "bind_material");
    ColladaXmlNode* common = AddEmptyElement(bind, "technique_common");
    for (int i = 0; i < textureCount; ++i) {
        auto* texture = reinterpret_cast<FbxObject*>(textures->GetReferenceAt(i));
        if (texture == nullptr || !texture->Is(FbxFileTexture::StaticClassId())) continue;
        // A texture is bound as a material of its own only with a material use of 1; others are
        // skipped.
        if (static_cast<FbxFileTexture*>(texture)->ReadMaterialUse() != 1) continue;
        ColladaXmlNode* material = AddEmptyElement(common, "instance_material");
        // Symbol and target come from one id. COLLADA matches the symbol against the material name
        // on the geometry's primitives, and the target names the material in the library, so both
        // of those have to use this same derived id.
        const FbxText& symbol = DerivedId(texture, "-diffuse-Material");
        SetAttributeText(material, "symbol", symbol);
        SetAttributeText(material, "target", FbxText("#") + symbol);
    }
    for (int i = 0; i < materialCount; ++i) {
        FbxObject* material = node->GetMaterial(i);
        if (material == nullptr) continue;
        ColladaXmlNode* instanceMaterial = AddEmptyElement(common, "instance_material");
        SetAttributeText(instanceMaterial, "symbol", ObjectId(material));
        SetAttributeText(instanceMaterial, "target", FbxText("#") + ObjectId(material));
    }
    return true;
}

} // namespace Tessarine::fbx
