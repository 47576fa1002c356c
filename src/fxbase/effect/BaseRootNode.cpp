/*
 * Runs the root of a layer's scene: it owns the editor's five cameras, decides which camera the
 * viewport looks through, and turns mouse input into camera moves or edits of the selected nodes.
 * Property edits arrive in OnPropertyChanged, which evaluates them into the bound members. Render
 * rebuilds the run-time graph when needed and copies the camera values into the cameras before the
 * base class draws. Viewport input first tries camera navigation, then the gizmos of the
 * selection, then click picking. The hovered handle and the drag axis are members, so a drag that
 * spans several input calls keeps hold of what it started with.
 */
#include "fxbase/effect/BaseRootNode.h"
#include "scenegraph/HierarchyDepth.h"

#include "core/math/Matrix44.h"
#include "core/renderer/BaseRenderDevice.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/application/dragobject/ViewportInput.h"
#include "fxbase/effect/RenderGraphBuilder.h"
#include "fxbase/effect/RootScene.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyString.h"
#include "fxbase/effect/TransformGizmo.h"
#include "scenegraph/editor/EditorObjectRenderer.h"
#include "scenegraph/cameras/FishEyeCameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SceneGetNodeInstancesTraversal.h"
#include "scenegraph/TransformChannelNames.h"
#include "scenegraph/cameras/UVCameraNode.h"
#include "scenegraph/Scene.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::FXBase {

namespace {

const char* const kAttributes = "Attributes";
const char* const kInformation = "Information";
const char* const kCameraGroup = "Perspective Camera";
constexpr int32_t kAlwaysInRangeEnd = 10000000;
constexpr float kHalfPi = float(1.5707963267948966);

// A null node counts as no match, so the result of SceneNodeOf can be passed in untested.
bool IsKindOf(Scenegraph::BaseNode* node, uint32_t typeId)
{
    return node && node->IsKindOf(typeId);
}

// Writes the default as well as the current value, so that the two agree for everything set
// through here.
void SetEnvelope(Core::Envelope* envelope, float value)
{
    envelope->SetDefaultValue(value);
    envelope->SetValue(value);
}

// Exchange sort by graph rectangle: top first, then left.
void SortByGraphPosition(std::vector<Node*>& nodes)
{
    // Writing i + 1 < size rather than i < size - 1 matters for an empty list, where size - 1
    // would wrap round to a huge number.
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            // Both rectangles are read again in every round, because a swap may just have put
            // another node at position i.
            const Node::GraphRect a = nodes[i]->GetOwnGraphRect();
            const Node::GraphRect b = nodes[j]->GetOwnGraphRect();
            // Left decides only when the tops are equal. Nodes at (top, left) = (20, 0), (10, 50),
            // (10, 5) end up as (10, 5), (10, 50), (20, 0).
            if (b.m_top < a.m_top || (b.m_top == a.m_top && b.m_left < a.m_left)) std::swap(nodes[i], nodes[j]);
        }
}

} // namespace

// The properties are bound to members by address and found again by their text: OnPropertyChanged,
// DescribeProperty, SetCurrentCameraProperty and RebuildCreators compare or look up these names,
// so a renamed property has to be renamed there too.
BaseRootNode::BaseRootNode()
{
    SetNodeShape(1);
    SetName("Root Node");
    AddFloatProperty(kAttributes, "Background Colour", "0,0,0,0", m_backgroundColour);
    AddFloatProperty(kAttributes, "Backdrop Glow", "0", &m_backdropGlow);
    AddIntProperty(kAttributes, "Clear Screen Enabled", "1", &m_clearScreen);
    // The number is an index into the list that CollectCameras builds, where the editor cameras
    // come first.
    AddIntProperty(kAttributes, "Current Camera", "4", &m_currentCamera);
    AddStringProperty(kInformation, "Creators", "", &m_creators);
    struct CameraProperty {
        const char* m_name;
        const char* m_default;
        int32_t m_index;
    };
    // The last column is the slot in m_cameraValues, which ApplyEditorCameraValues reads by
    // number. Rows stand in the order in which the properties are added, not in slot order: the
    // left camera's zoom comes after all the positions but lives in slot 10, right behind that
    // camera's position in 7 to 9.
    static const CameraProperty kCameraProperties[] = {
        {"Perspective Camera Position X", "0", 0}, {"Perspective Camera Position Y", "0", 1},
        {"Perspective Camera Position Z", "-10", 2}, {"Perspective Camera Rotation X", "0", 3},
        {"Perspective Camera Rotation Y", "0", 4}, {"Perspective Camera Rotation Z", "0", 5},
        {"Perspective Camera Zoom", "3.2", 6}, {"Left Camera Position X", "0", 7},
        {"Left Camera Position Y", "0", 8}, {"Left Camera Position Z", "0", 9},
        {"Front Camera Position X", "0", 11}, {"Front Camera Position Y", "0", 12},
        {"Front Camera Position Z", "0", 13}, {"Up Camera Position X", "0", 15},
        {"Up Camera Position Y", "0", 16}, {"Up Camera Position Z", "0", 17},
        {"Left Camera Zoom", "0.2", 10}, {"Front Camera Zoom", "0.2", 14},
        {"Up Camera Zoom", "0.2", 18}, {"Orbit Camera Position X", "0", 19},
        {"Orbit Camera Position Y", "0", 20}, {"Orbit Camera Position Z", "0", 21},
        {"Orbit Camera Rotation X", "0.4", 22}, {"Orbit Camera Rotation Y", "0.9", 23},
        {"Orbit Camera Distance", "15.0", 24},
    };
    for (const CameraProperty& p : kCameraProperties)
        AddFloatProperty(kCameraGroup, p.m_name, p.m_default, &m_cameraValues[p.m_index]);
    AddStringProperty(kCameraGroup, "Current Camera Focus Node", "", &m_focusNode);
    SetUpEditorCameras();
}

BaseRootNode::~BaseRootNode() = default;

// The orbit camera hangs under its pivot so that turning the pivot swings the camera round the
// point looked at. The perspective camera has a pivot too, but its values are written to the
// camera itself.
void BaseRootNode::SetUpEditorCameras()
{
    m_perspectiveCamera.SetName("Perspective Camera");
    m_perspectivePivot.SetName("Perspective Camera Pivot");
    m_leftCamera.SetName("Left Camera");
    m_frontCamera.SetName("Front Camera");
    m_upCamera.SetName("Up Camera");
    m_orbitCamera.SetName("Orbit Camera");
    m_orbitPivot.SetName("Orbit Camera Pivot");
    m_perspectivePivot.AddChild(&m_perspectiveCamera);
    m_orbitPivot.AddChild(&m_orbitCamera);
    // An end time this far out keeps the editor cameras in range at any ordinary playback
    // position.
    for (Scenegraph::BaseNode* node : std::initializer_list<Scenegraph::BaseNode*>{
             &m_perspectiveCamera, &m_perspectivePivot, &m_leftCamera, &m_frontCamera, &m_upCamera, &m_orbitCamera,
             &m_orbitPivot}) {
        node->SetStartTime(0);
        node->SetEndTime(kAlwaysInRangeEnd);
    }
    // The editor's views are numbered 1 to 5 so that the scene's search for
    // its active camera passes over them: with a camera in the document, the
    // document camera is the one looked through.
    int32_t viewportIndex = 0;
    for (Scenegraph::CameraNode* camera : {&m_perspectiveCamera, &m_leftCamera, &m_frontCamera, &m_upCamera,
                                           &m_orbitCamera})
        camera->m_notActiveCandidate = ++viewportIndex;
    for (Scenegraph::CameraNode* camera : {&m_perspectiveCamera, &m_orbitCamera}) {
        // These are starting values. The perspective zoom is overwritten from slot 6 whenever
        // ApplyEditorCameraValues runs, whereas the orbit camera's 3.2 has no property and stays.
        SetEnvelope(camera->GetZoomEnvelope(), camera == &m_orbitCamera ? 3.2f : 2.0f);
        camera->m_orthographic = false;
        camera->m_farPlane = 10000.0f;
    }
    for (Scenegraph::CameraNode* camera : {&m_leftCamera, &m_frontCamera, &m_upCamera}) {
        // Replaced by each camera's own zoom property, 0.2 by default, once the camera values are
        // applied.
        SetEnvelope(camera->GetZoomEnvelope(), 2.0f);
        camera->m_orthographic = true;
        // With a negative near plane an orthographic view also shows what lies up to 2000 units
        // behind the camera, so objects do not vanish when the camera's own position is in their
        // midst.
        camera->m_nearPlane = -2000.0f;
        camera->m_farPlane = 2000.0f;
    }
    // Fixed views: the left camera looks along +X, the up camera down -Y.
    SetEnvelope(m_leftCamera.GetTransformEnvelope(Scenegraph::Node::kRotationHeading), -kHalfPi);
    // A quarter turn of pitch, in radians. The front camera gets no rotation at all.
    SetEnvelope(m_upCamera.GetTransformEnvelope(Scenegraph::Node::kRotationPitch), kHalfPi);
}

Scenegraph::CameraNode* BaseRootNode::GetEditorCamera(int32_t index)
{
    switch (index) {
    case CAMERA_PERSPECTIVE: return &m_perspectiveCamera;
    case CAMERA_LEFT: return &m_leftCamera;
    case CAMERA_FRONT: return &m_frontCamera;
    case CAMERA_UP: return &m_upCamera;
    case CAMERA_ORBIT: return &m_orbitCamera;
    // Indices of document cameras also end here; they exist only in the list from CollectCameras.
    default: return nullptr;
    }
}

// Gives the camera's index plus one, which leaves 0 free to mean that it is not an editor camera.
// A null camera gives 0 as well.
int32_t BaseRootNode::GetEditorCameraKind(const Scenegraph::BaseNode* camera) const
{
    for (int32_t i = 0; i < NUM_EDITOR_CAMERAS; ++i)
        if (camera && camera == const_cast<BaseRootNode*>(this)->GetEditorCamera(i)) return i + 1;
    return 0;
}

// --- the node's interface ------------------------------------------------------------

RuntimeNode* BaseRootNode::GetSceneNode()
{
    // The scene's root can change between calls, so the binding is compared and renewed each time.
    // The result points at a member of this object: callers must not free it, and it follows the
    // next change of root.
    RootScene* rootScene = GetRuntimeScene();
    Scenegraph::Scene* scene = rootScene ? rootScene->GetScene() : nullptr;
    Scenegraph::BaseNode* root = scene ? scene->GetRoot() : nullptr;
    if (m_rootBinding.GetNode() != root) m_rootBinding.SetNode(root);
    return root ? &m_rootBinding : nullptr;
}

RuntimeNode* BaseRootNode::GetRootScene()
{
    return GetRuntimeScene() ? GetSceneNode() : nullptr;
}

bool BaseRootNode::Activate()
{
    // The base class is activated first, then the graph is built, and only then can a camera be
    // chosen, because the document's cameras are found through their run-time nodes.
    Effect::Activate();
    RebuildGraph();
    SelectCurrentCamera();
    if (Document::GetCurrentDocument()) {
        // The viewport camera chosen while editing is not kept: the scene
        // plays through its own active camera.
        SetCurrentCameraProperty(-1);
        RebuildCreators();
    }
    return true;
}

// Setting the channel alone would leave m_currentCamera at its old value. The explicit call of
// OnPropertyChanged evaluates the properties and then selects the camera again.
void BaseRootNode::SetCurrentCameraProperty(int32_t value)
{
    auto* property = dynamic_cast<PropertyNumber*>(FindProperty(kAttributes, "Current Camera"));
    if (!property) return;
    property->SetChannelValue(double(value), 0);
    OnPropertyChanged(property);
}

// Needs a current document, which the caller has to check first. The authors "A" and "B" become
// "A, B"; with no authors the text is empty.
void BaseRootNode::RebuildCreators()
{
    const Document* document = Document::GetCurrentDocument();
    std::string creators;
    for (const std::string& author : document->GetSettings().m_authors) {
        if (!creators.empty()) creators += ", ";
        creators += author;
    }
    if (Property* property = FindProperty(kInformation, "Creators")) {
        property->FromText(creators.c_str());
        // Evaluating after the new text is set brings the bound m_creators up to date.
        property->Evaluate(0.0, true);
    }
}

void BaseRootNode::Update(UpdateContext& context)
{
    // Time range and visibility go to the run-time root before the base class updates, so that the
    // update already works with this frame's values.
    if (RuntimeNode* sceneNode = GetSceneNode()) {
        sceneNode->SetTimeRange(GetTime().GetStart(), GetTime().GetEnd());
        sceneNode->SetEnabled(GetVisible());
    }
    Effect::Update(context);
}

void BaseRootNode::Render(FrameRenderInfo& info)
{
    // The first three frames rebuild the graph whether or not a rebuild is pending. The frame
    // counter grows only in PostRender, so a frame counts once both calls have been made.
    if (m_rebuildPending || m_framesRendered < 3) {
        RebuildGraph();
        m_rebuildPending = false;
    }
    // Must follow the rebuild and precede the drawing; otherwise the frame would show the cameras
    // where they stood before the latest edit.
    ApplyEditorCameraValues();
    Effect::Render(info);
}

void BaseRootNode::PostRender(FrameRenderInfo& info)
{
    RootScene* rootScene = GetRuntimeScene();
    RootRenderContext* context = GetRenderContext();
    if (rootScene && rootScene->GetScene() && context) {
        // The active camera is asked for at the context's own time, so a change of camera on the
        // timeline is reported for the frame just drawn.
        Scenegraph::BaseCameraNode* camera =
            rootScene->GetScene()->GetActiveCamera(float(context->GetCurrentTime()), 0);
        if (camera && camera->IsKindOf(Scenegraph::BaseCameraNode::kTypeId)) info.m_activeCamera = camera;
    }
    Effect::PostRender(info);
    // The context's times are multiplied by 100 to get the whole-number times used by documents
    // and layers: 2.5 becomes 250.
    if (GetLayer() && context) GetLayer()->SetLastRenderedTime(context->GetFrameTime() * 100.0);
    ++m_framesRendered;
}

void BaseRootNode::ApplyEditorCameraValues()
{
    using N = Scenegraph::Node;
    // The slots are fixed: 0 to 5 position and rotation and 6 zoom of the perspective camera, 7 to
    // 18 the three orthographic cameras, 19 to 23 the orbit pivot, 24 the orbit distance. The
    // distance is negated when it is applied, so the default of 15 puts the orbit camera at Z -15
    // in its pivot's frame.
    const float* v = m_cameraValues;
    auto set = [](N& node, int32_t channel, float value) { SetEnvelope(node.GetTransformEnvelope(channel), value); };
    set(m_perspectiveCamera, N::kPositionX, v[0]);
    set(m_perspectiveCamera, N::kPositionY, v[1]);
    set(m_perspectiveCamera, N::kPositionZ, v[2]);
    set(m_perspectiveCamera, N::kRotationPitch, v[3]);
    set(m_perspectiveCamera, N::kRotationHeading, v[4]);
    set(m_perspectiveCamera, N::kRotationBank, v[5]);
    SetEnvelope(m_perspectiveCamera.GetZoomEnvelope(), v[6]);
    // Each orthographic camera takes four slots, X, Y, Z and zoom: left 7 to 10, front 11 to 14,
    // up 15 to 18. The order of cameras in the loop has to match that.
    int32_t index = 7;
    for (Scenegraph::CameraNode* camera : {&m_leftCamera, &m_frontCamera, &m_upCamera}) {
        set(*camera, N::kPositionX, v[index]);
        set(*camera, N::kPositionY, v[index + 1]);
        set(*camera, N::kPositionZ, v[index + 2]);
        SetEnvelope(camera->GetZoomEnvelope(), v[index + 3]);
        index += 4;
    }
    set(m_orbitPivot, N::kPositionX, v[19]);
    set(m_orbitPivot, N::kPositionY, v[20]);
    set(m_orbitPivot, N::kPositionZ, v[21]);
    set(m_orbitPivot, N::kRotationPitch, v[22]);
    set(m_orbitPivot, N::kRotationHeading, v[23]);
    set(m_orbitCamera, N::kPositionZ, -v[24]);
}

void BaseRootNode::RebuildGraph()
{
    ++m_numRebuilds;
    RenderGraphBuilder builder(this);
    // The pivots are passed in place of the perspective and orbit cameras, which come along as
    // their children.
    builder.Build({&m_perspectivePivot, &m_leftCamera, &m_frontCamera, &m_upCamera, &m_orbitPivot});
    // The camera override is a pointer to a run-time node, so it is chosen afresh once the graph
    // has been rebuilt.
    SelectCurrentCamera();
}

// --- properties -------------------------------------------------------------------------

int BaseRootNode::OnPropertyChanged(Property* property)
{
    // Evaluation comes first because the branches below read the bound members m_currentCamera and
    // m_focusNode, not the property itself.
    EvaluateProperties(0.0f, 0.0f);
    if (!property) return Effect::OnPropertyChanged(property);
    const std::string& name = property->GetName();
    if (name == "Current Camera") SelectCurrentCamera();
    // The guard on an empty text also stops the clearing at the end of this branch from setting
    // off another focus.
    if (name == "Current Camera Focus Node" && !m_focusNode.empty()) {
        Node* focus = GetLayer() ? GetLayer()->FindNodeByGuid(m_focusNode) : nullptr;
        // When the GUID matches no node of the layer the camera stays put, but the focus text is
        // still cleared below.
        if (focus) {
            const Core::Vector3 position = focus->GetPosition();
            auto* x = dynamic_cast<PropertyNumber*>(FindProperty(kCameraGroup, "Orbit Camera Position X"));
            auto* y = dynamic_cast<PropertyNumber*>(FindProperty(kCameraGroup, "Orbit Camera Position Y"));
            auto* z = dynamic_cast<PropertyNumber*>(FindProperty(kCameraGroup, "Orbit Camera Position Z"));
            // Either all three coordinates move or none does, so the pivot never lands on a mix of
            // old and new position.
            if (x && y && z) {
                x->SetChannelValue(position.x, 0);
                y->SetChannelValue(position.y, 0);
                z->SetChannelValue(position.z, 0);
            }
            if (auto* distance = dynamic_cast<PropertyNumber*>(FindProperty(kCameraGroup, "Orbit Camera Distance")))
                distance->SetChannelValue(15.0, 0);
            // Evaluated and applied at once, because the evaluation at the top of the method ran
            // before these channels changed.
            EvaluateProperties(0.0f, 0.0f);
            ApplyProperties(GetSceneNode());
        }
        // The focus acts once.
        property->FromText("");
        // Also empties the bound m_focusNode.
        property->Evaluate(0.0, true);
    }
    return Effect::OnPropertyChanged(property);
}

// True means that the request was answered here. A case that does not concern the property breaks
// out of the switch and leaves the answer to the base class.
bool BaseRootNode::DescribeProperty(PropertyRequest& request)
{
    Property* property = request.m_property;
    if (!property) return Effect::DescribeProperty(request);
    const std::string& name = property->GetName();
    const PropertyGroup* parent = property->GetParentGroup();
    const bool cameraGroup = parent && parent->GetName() == kCameraGroup;
    switch (request.m_code) {
    case PropertyRequest::REQUEST_LIST_ENTRIES:
        if (name == "Clear Screen Enabled" || name == "Deferred Rendering" || name == "Antialiasing" ||
            name == "Linear-Space Lighting") {
            request.m_listEntries = {{0, "0", "No"}, {1, "1", "Yes"}};
            return true;
        }
        if (name == "Current Camera") {
            std::vector<Scenegraph::BaseCameraNode*> cameras;
            std::vector<Node*> sceneCameras;
            std::vector<Scenegraph::BaseNode*> lights;
            // The entry numbers must be the same indices that SelectCurrentCamera uses, which
            // holds because both take their list from CollectCameras. The extra entry -1 leaves
            // the choice to the scene.
            CollectCameras(cameras, sceneCameras, lights);
            request.m_listEntries = {{-1, "-1", "Current Playing Camera"}};
            for (size_t i = 0; i < cameras.size(); ++i) {
                auto* camera = static_cast<Scenegraph::Node*>(cameras[i]);
                request.m_listEntries.push_back({int32_t(i), std::to_string(i), camera->GetName()});
            }
            return true;
        }
        if (name == "Composite Blend Mode") {
            static const char* const kModes[] = {"Solid",
                                                 "Blend",
                                                 "Blend With Alpha Channel",
                                                 "Blend With Clipped Alpha Channel",
                                                 "Blend With Luminance As Alpha",
                                                 "Blend With Clipped Luminance As Alpha",
                                                 "Additive",
                                                 "Composition",
                                                 "Blend - Unmul Alpha"};
            request.m_listEntries.clear();
            // The 9 is the length of kModes, and a mode's number is its position there, so new
            // modes belong at the end and need the 9 raised.
            for (int32_t i = 0; i < 9; ++i) request.m_listEntries.push_back({i, std::to_string(i), kModes[i]});
            return true;
        }
        break;
    case PropertyRequest::REQUEST_ANIMATABLE:
        // Applies to the whole "Perspective Camera" group, which also holds the left, front, up
        // and orbit values.
        if (!cameraGroup) break;
        request.m_animatable = false;
        return true;
    case PropertyRequest::REQUEST_WIDGET_KIND:
        if (name == "Background Colour") request.m_widgetKind = PropertyRequest::WIDGET_COLOUR;
        else if (name == "Current Camera" || name == "Composite Blend Mode")
            request.m_widgetKind = PropertyRequest::WIDGET_DROPDOWN;
        else if (name == "Clear Screen Enabled" || name == "Deferred Rendering" || name == "Antialiasing" ||
                 name == "Linear-Space Lighting" || name == "High Dynamic Range" ||
                 name == "Dither High Dynamic Range" || name == "View Layer Alpha" || name == "VR Optimisations")
            request.m_widgetKind = PropertyRequest::WIDGET_CHECKBOX;
        else break;
        return true;
    case PropertyRequest::REQUEST_READ_ONLY:
        if (name != "Creators") break;
        request.m_readOnly = true;
        return true;
    case PropertyRequest::REQUEST_VISIBLE:
        // The viewport camera's values are changed by navigating rather than in the property list.
        // "Current Camera" lies in another group and stays visible.
        if (!cameraGroup) break;
        request.m_visible = false;
        return true;
    default: break;
    }
    return Effect::DescribeProperty(request);
}

// --- cameras ----------------------------------------------------------------------------

void BaseRootNode::CollectCameras(std::vector<Scenegraph::BaseCameraNode*>& cameras, std::vector<Node*>& sceneCameras,
                                  std::vector<Scenegraph::BaseNode*>& lights)
{
    // The three lists are emptied first, so callers may reuse them. The editor cameras fill the
    // first places and sceneCameras follows in the same order, so sceneCameras[i] belongs to
    // cameras[NUM_EDITOR_CAMERAS + i].
    cameras.clear();
    sceneCameras.clear();
    lights.clear();
    for (int32_t i = 0; i < NUM_EDITOR_CAMERAS; ++i) cameras.push_back(GetEditorCamera(i));
    std::vector<Scenegraph::BaseNode*> path;
    CollectSceneCameras(this, sceneCameras, path);
    // The sort decides the camera numbers: moving a camera node in the graph above another one
    // swaps their indices in "Current Camera".
    SortByGraphPosition(sceneCameras);
    for (Node* node : sceneCameras)
        cameras.push_back(static_cast<Scenegraph::BaseCameraNode*>(SceneNodeOf(node->GetSceneNode())));
    // Lights are taken from every scene node of the layer, whereas cameras count only when the
    // walk along the links from this root reaches them.
    if (Layer* layer = GetLayer())
        for (Node* node : layer->GetSceneNodes()) {
            Scenegraph::BaseNode* sceneNode = SceneNodeOf(node->GetSceneNode());
            if (IsKindOf(sceneNode, Scenegraph::LightNode::kTypeId)) lights.push_back(sceneNode);
        }
}

// Walks depth first through a node's sub-nodes and links. The path holds the run-time nodes
// between the root and the current node, and is shared with CollectSubNodeCameras, which calls
// back into this method.
void BaseRootNode::CollectSceneCameras(Node* node, std::vector<Node*>& cameras, std::vector<Scenegraph::BaseNode*>& path)
{
    Layer* layer = GetLayer();
    if (!layer) return;
    Scenegraph::BaseNode* sceneNode = SceneNodeOf(node->GetSceneNode());
    // No deeper than the run-time graph keeps its links: a long chain of
    // links is walked to that depth only (and the walk's recursion with it).
    if (path.size() >= size_t(Scenegraph::kMaxHierarchyDepth)) return;
    if (sceneNode) {
        // A node already on the path means that the links form a loop, so the walk turns back
        // here. Reaching a node a second time by another branch is allowed, since it has left the
        // path by then.
        if (std::find(path.begin(), path.end(), sceneNode) != path.end()) return;
        path.push_back(sceneNode);
    }
    for (int32_t i = 0; i < node->GetNumChildNodes(); ++i) CollectSubNodeCameras(node, node->GetChildNode(i), cameras, path);
    for (int32_t i = 0; i < node->GetNumChildLinks(); ++i) {
        Node* target = layer->FindNodeByGuid(node->GetChildLink(i).m_guid);
        // A hidden target is passed over together with everything that is linked below it.
        if (!target || !target->GetVisible()) continue;
        // A camera linked from two parents is listed once, yet the walk still goes on below it.
        if (IsKindOf(SceneNodeOf(target->GetSceneNode()), Scenegraph::BaseCameraNode::kTypeId) &&
            std::find(cameras.begin(), cameras.end(), target) == cameras.end())
            cameras.push_back(target);
        CollectSceneCameras(target, cameras, path);
    }
    // Removes only what this call has added; a node without a run-time node never went onto the
    // path.
    if (sceneNode) path.pop_back();
}

void BaseRootNode::CollectSubNodeCameras(Node* owner, ChildNode* record, std::vector<Node*>& cameras,
                                         std::vector<Scenegraph::BaseNode*>& path)
{
    Layer* layer = GetLayer();
    // A null record is normal here: looking up a sub-node id below may find nothing, and that
    // branch then ends.
    if (!layer || !record) return;
    Scenegraph::BaseNode* sceneNode = SceneNodeOf(record->m_lightwaveNode);
    // No deeper than the run-time graph keeps its links: a long chain of
    // links is walked to that depth only (and the walk's recursion with it).
    if (path.size() >= size_t(Scenegraph::kMaxHierarchyDepth)) return;
    if (sceneNode) {
        if (std::find(path.begin(), path.end(), sceneNode) != path.end()) return;
        path.push_back(sceneNode);
    }
    // A sub-node has two sorts of link. These lead by GUID to other nodes of the layer; the scene
    // links below lead by id to further sub-nodes of the same owner.
    for (const ChildLink& link : record->m_childLinks) {
        Node* target = layer->FindNodeByGuid(link.m_guid);
        if (!target) continue;
        if (IsKindOf(SceneNodeOf(target->GetSceneNode()), Scenegraph::BaseCameraNode::kTypeId) &&
            std::find(cameras.begin(), cameras.end(), target) == cameras.end())
            cameras.push_back(target);
        CollectSceneCameras(target, cameras, path);
    }
    for (const ChildLink& link : record->m_sceneChildLinks)
        CollectSubNodeCameras(owner, owner->FindChildNode(link.m_subNodeId), cameras, path);
    if (sceneNode) path.pop_back();
}

void BaseRootNode::SelectCurrentCamera()
{
    std::vector<Scenegraph::BaseCameraNode*> cameras;
    std::vector<Node*> sceneCameras;
    std::vector<Scenegraph::BaseNode*> lights;
    CollectCameras(cameras, sceneCameras, lights);
    RootScene* rootScene = GetRuntimeScene();
    Scenegraph::Scene* scene = rootScene ? rootScene->GetScene() : nullptr;
    if (!scene) return;
    // Cleared before the index is examined, so that a negative index leaves no override from an
    // earlier choice behind.
    scene->m_cameraOverride = nullptr;
    // Indices below -1 are treated as -1: the scene's own camera.
    int32_t index = m_currentCamera;
    if (index < 0) return;
    // An index past the end picks the last camera, as can happen after a document camera is
    // deleted: with seven cameras listed, 9 becomes 6. The list is never empty, because the editor
    // cameras are always in it.
    index = std::min(index, int32_t(cameras.size()) - 1);
    scene->m_cameraOverride = cameras[size_t(index)];
}

// Null without a scene or a layer, which callers have to allow for.
Scenegraph::BaseCameraNode* BaseRootNode::GetViewportCamera()
{
    RootScene* rootScene = GetRuntimeScene();
    Scenegraph::Scene* scene = rootScene ? rootScene->GetScene() : nullptr;
    if (!scene || !GetLayer()) return nullptr;
    return scene->GetActiveCamera(0.0f, 0);
}

// --- viewport ---------------------------------------------------------------------------

bool BaseRootNode::s_handleDragging = true;
// Off by default: a click that misses every handle reports no picked node until this is switched
// on.
bool BaseRootNode::s_clickPicking = false;

// Runs the input path without any input, which only tests for a hovered handle and edits nothing.
// The mouse position is stored first because that path reads it from the member.
int32_t BaseRootNode::PickAt(float x, float y)
{
    m_mousePosition[0] = x;
    m_mousePosition[1] = y;
    HandleViewportInput(nullptr, false);
    return m_hoveredHandle < 0 ? kNoHandle : m_hoveredHandle;
}

// Passing true carries the handle and drag axis over from the previous call, so one drag keeps
// working on the same handle.
void BaseRootNode::OnViewportInput(ViewportInput& input)
{
    HandleViewportInput(&input, true);
}

void BaseRootNode::OnInput(void* input)
{
    // The pointer must lead to a ViewportInput or be null; the cast cannot check it. With false,
    // the handle and drag axis are found anew on each call.
    HandleViewportInput(static_cast<ViewportInput*>(input), false);
}

void BaseRootNode::HandleViewportInput(ViewportInput* input, bool keep)
{
    constexpr int32_t kLeftControl = 0xA2;
    constexpr int32_t kLeftAlt = 0xA4;
    if (!input || !keep) {
        m_hoveredHandle = -1;
        m_dragAxis = -1;
    }
    // Done ahead of the early return below, so the context learns the mouse position even when
    // there is no document to edit.
    if (RootRenderContext* context = GetRenderContext()) context->SetMousePosition(m_mousePosition[0], m_mousePosition[1]);
    RootScene* rootScene = GetRuntimeScene();
    if (!Document::GetCurrentDocument() || !rootScene || !rootScene->GetScene() || !GetLayer()) return;
    // Navigation moves the viewport camera through its properties; it never
    // edits a selected node.
    const bool controlDrag = input && input->IsKeyHeld(kLeftControl) && (input->m_firstButton || input->m_wheel != 0);
    // Left Alt alone starts navigation; left Control needs the first button or the wheel as well.
    // If no camera can be moved, the input goes on to the gizmos.
    if (input && (input->IsKeyHeld(kLeftAlt) || controlDrag)) {
        EvaluateProperties(0.0f, 0.0f);
        if (NavigateViewportCamera(*input)) return;
    }
    // The axis is fixed by the first step that moves at all and then stays, so a drag that begins
    // sideways does not change axis halfway.
    if (input && m_dragAxis == -1)
        m_dragAxis = ChooseDragAxis(float(input->m_mouseStep.m_x), float(input->m_mouseStep.m_y), input->m_secondButton);
    WorkSelectedGizmos(input, keep, GetViewportCamera());
    // The gizmos of the selected nodes are the scene's editor object
    // renderer's; a scene without one shows none and hovers nothing.
    if (m_hoveredHandle == -1 && input && input->m_firstButton && s_clickPicking) {
        Scenegraph::BaseNode* picked = rootScene->PickNodeAt(m_mousePosition[0], m_mousePosition[1]);
        std::vector<Node*> nodes;
        GetLayer()->CollectNodes(nodes);
        // Reset first, so that a click on empty space reports null. When several nodes share the
        // picked run-time node, the last one in the list is reported.
        input->m_pickedNode = nullptr;
        for (Node* node : nodes)
            if (picked && SceneNodeOf(node->GetSceneNode()) == picked) input->m_pickedNode = node;
    }
}

// Relies on HandleViewportInput having made sure of the document, the scene and the layer, none of
// which is tested again.
void BaseRootNode::WorkSelectedGizmos(ViewportInput* input, bool keep, Scenegraph::BaseCameraNode* camera)
{
    using namespace Scenegraph;
    // The gizmos are placed and picked through view and projection matrices, and are left out for
    // these three camera types.
    if (camera && (camera->IsKindOf(PanoramaCameraNode::kTypeId) || camera->IsKindOf(FishEyeCameraNode::kTypeId) ||
                   camera->IsKindOf(UVCameraNode::kTypeId)))
        return;
    Document* document = Document::GetCurrentDocument();
    const auto& selection = document->GetSelection();
    if (selection.empty() || !selection.front().first) return;
    Layer* layer = GetLayer();
    RootRenderContext* context = GetRenderContext();
    // The input's time comes first, then the context's time times 100, then 0. The layer's own
    // time is derived from that, since nodes are placed in layer time.
    const int32_t documentTime = input ? input->m_time : context ? int32_t(context->GetCurrentTime() * 100.0) : 0;
    const int32_t layerTime = layer->GetTime().GlobalToLocal(documentTime, false, nullptr);
    int32_t found = m_hoveredHandle;
    for (const auto& entry : selection) {
        auto* node = dynamic_cast<Effect*>(entry.first);
        // A node of another layer or an instance is skipped without ending the loop, so a mixed
        // selection still works for the rest.
        if (!node || node->GetLayer() != layer || node->IsInstance()) continue;
        WorkGizmo(*node, input, keep, layerTime);
        if (m_hoveredHandle >= 0) found = m_hoveredHandle;
    }
    // A pure hover test overwrites the handle for every selected node. Restoring the last hit
    // stops a miss on a later node from wiping out a hit on an earlier one.
    if (!input) m_hoveredHandle = found;
}

namespace {

using Core::Vector3;

// The instances of the node the gizmo works on (its parent matrices and
// times); the node alone at its own parent matrix when it has none.
std::vector<Scenegraph::NodeInstance> GizmoInstancesOf(RootScene* rootScene, Scenegraph::BaseNode* runtime,
                                                       int32_t layerTime)
{
    using namespace Scenegraph;
    // A node can appear several times in the scene, each time with its own parent matrix and time,
    // so one selected node may yield several gizmos.
    std::vector<NodeInstance> instances;
    {
        SceneGetNodeInstancesTraversal traversal(runtime);
        rootScene->GetScene()->VisitActive(0, &traversal, layerTime);
        for (int32_t i = 0; i < traversal.m_instances.GetCount(); ++i) instances.push_back(traversal.m_instances[i]);
    }
    if (instances.empty()) {
        NodeInstance self;
        self.parentMatrix = runtime->m_parentMatrix;
        // Layer time is turned into the node's own time: at layer time 500, a node that starts at
        // 200 is at 300.
        self.time = layerTime - runtime->m_startTime;
        instances.push_back(self);
    }
    return instances;
}

// Flat gizmos live in a 2 x 2 orthographic screen space; the camera's
// matrices come back once every instance is done.
struct FlatGizmoView {
    // An inactive view keeps a null context, and then neither the constructor nor the destructor
    // touches any matrix.
    FlatGizmoView(Scenegraph::RenderContext* c, bool active) : context(active ? c : nullptr)
    {
        if (!context) return;
        view = context->m_view;
        projection = context->m_projection;
        context->m_view.SetIdentity();
        // Both axes run from -1 to 1 across the viewport, whatever its shape in pixels;
        // ScaleGizmoPlacement makes up for the distortion.
        context->m_projection.SetOrthographic(2.0f, 2.0f, -2000.0f, 2000.0f);
        context->UpdateViewMatrices();
    }
    ~FlatGizmoView()
    {
        if (!context) return;
        context->m_view = view;
        context->m_projection = projection;
        // Needed after restoring as well, or whatever the context derives from its matrices would
        // still belong to the flat view.
        context->UpdateViewMatrices();
    }
    Scenegraph::RenderContext* context;
    Core::Matrix44 view, projection;
};

// The viewport's height over its width (1 without a device or a viewport).
float ViewportAspect()
{
    float aspect = 1.0f;
    if (Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance) {
        uint32_t x = 0, y = 0, width = 0, height = 0;
        device->GetViewportRect(x, y, width, height);
        // A viewport of 1920 by 1080 gives 0.5625. The test on the width avoids a division by
        // zero.
        if (width > 0 && height > 0) aspect = float(height) / float(width);
    }
    return aspect;
}

// The frames a gizmo works in: F the gizmo's parent frame, N its scale
// removal, Q the rotation frame, with the gizmo's origin (moved: where a
// move puts it) and whether its axes are the world's.
struct GizmoFrames {
    Core::Matrix44 F, N, Q;
    Vector3 origin;
    bool worldAxes = false;
};

GizmoFrames GizmoFramesOf(const Core::Matrix44& W, int32_t mode, int32_t space, const Vector3& moved,
                          const Vector3& position, bool flat)
{
    GizmoFrames frames;
    Core::Matrix44& F = frames.F;
    Core::Matrix44& N = frames.N;
    Core::Matrix44& Q = frames.Q;
    Vector3& origin = frames.origin;
    F = W;
    BaseRootNode::InverseScaleMatrix(N, W);
    // R is the parent's rotation alone: the translation is cleared and each row is then scaled to
    // length 1. It serves only the case of space 0 below.
    Core::Matrix44 R = W;
    R.m[3][0] = R.m[3][1] = R.m[3][2] = 0.0f;
    Core::Matrix44 rScale;
    BaseRootNode::InverseScaleMatrix(rScale, R);
    R = rScale * R;
    origin = moved;
    // A turn leaves the node where it is, so the rotation gizmo sits at the current position and
    // ignores the moved one.
    if (mode == TransformGizmo::kRotate) origin = position;
    if (flat) origin.z = 0.0f;
    // World axes exist only for moving and turning. The scale modes keep the parent's frame even
    // when world space is chosen.
    frames.worldAxes = space == TransformGizmo::kWorldSpace &&
                       (mode == TransformGizmo::kMove || mode == TransformGizmo::kRotate);
    if (frames.worldAxes) {
        F = Core::Matrix44();
        Vector3 world;
        // F no longer holds the parent's matrix, so the origin has to be carried through W here to
        // stay in place on screen.
        Core::TransformCoord(world, origin, W);
        origin = world;
        if (mode == TransformGizmo::kMove) N = Core::Matrix44();
        else {
            Q = W;
            Q.m[3][0] = Q.m[3][1] = Q.m[3][2] = 0.0f;
        }
    } else if (space == 0 && (mode == TransformGizmo::kMove || mode == TransformGizmo::kRotate)) {
        N = R * N;
        if (mode == TransformGizmo::kRotate) Q = Core::MatrixInverse(nullptr, R);
    }
    return frames;
}

// The scale gizmos carry the node's own transform.
Core::Matrix44 ScaleGizmoPlacement(bool flat, float aspect, const Vector3& position, float turn,
                                   const Vector3& angles, const Core::Matrix44& F)
{
    // For a flat node the turn comes before the squash, so the shape turns rigidly and is then
    // corrected for the viewport. At 1920 by 1080 a unit is 960 pixels wide and 540 high; the
    // factor 0.5625 brings the width to 540 too. The position sits in the squash matrix's
    // translation row and is not squashed itself.
    Core::Matrix44 placed;
    if (flat) {
        Core::Matrix44 squash;
        squash.SetScale(aspect, 1.0f, 1.0f);
        squash.m[3][0] = position.x;
        squash.m[3][1] = position.y;
        placed.SetRotationZ(turn);
        placed = placed * squash;
    } else {
        // Rotation and position only: the node's own scale is left out, so it does not stretch its
        // gizmo.
        placed = Scenegraph::EditorObjectRenderer::RotationOfAngles(angles);
        placed.m[3][0] = position.x;
        placed.m[3][1] = position.y;
        placed.m[3][2] = position.z;
    }
    return placed * F;
}

} // namespace

// Handles one selected node: for each of its instances it finds the handle under the mouse and,
// given an input, turns the drag into new property values. A null input stops after the hover
// test.
void BaseRootNode::WorkGizmo(Effect& node, ViewportInput* input, bool keep, int32_t layerTime)
{
    using namespace Scenegraph;
    using Core::Vector2;
    using Core::Vector3;
    // The node's own working vector, which outlives this call and lets a scale drag build on its
    // previous result.
    float* v = node.m_manipulation;
    RootScene* rootScene = GetRuntimeScene();
    EditorObjectRenderer* renderer = rootScene->GetEditorObjectRenderer();
    RootRenderContext* rootContext = GetRenderContext();
    RenderContext* context = rootContext ? rootContext->GetSceneContext() : nullptr;
    BaseNode* runtime = node.GetRuntimeNode();
    const int32_t kind = node.GetTransformKind();
    // The camera being looked through gets no gizmo, as it would sit at the eye itself.
    if (!runtime || !renderer || !context || runtime == GetViewportCamera() || kind == 0) return;
    if (!runtime->IsInRangeAt(float(layerTime) * 0.01f)) return;
    const bool flat = kind == 2;

    // The nine channels in editing order, then a flat node's own "Rotation".
    PropertyNumber* p[10];
    for (int32_t c = 0; c < 10; ++c)
        p[c] = dynamic_cast<PropertyNumber*>(
            node.FindProperty("Transform", c < 9 ? Scenegraph::TransformChannelNames::Editing(c) : "Rotation"));
    // A flat node turns about the view axis: "Rotation" when it has one.
    const int32_t turn = p[9] ? 9 : 5;
    // A flat node needs X, Y, its turn and both scales. Any other node needs only the three
    // positions; its missing rotation or scale channels are stepped over one by one further down.
    if (flat ? !p[0] || !p[1] || !p[turn] || !p[6] || !p[7] : !p[0] || !p[1] || !p[2]) return;

    const int32_t mode = TransformGizmo::m_manipulatorMode;
    const int32_t space = TransformGizmo::m_transformSpace;
    // The properties the mode edits, one per working-vector component
    // (-1: none).
    int32_t edited[3];
    // Both scale modes start at channel 6. Turning thus edits 3, 4 and 5. A flat node drops the
    // third component, and when turning it edits the one turn channel through component 0.
    const int32_t first = mode == TransformGizmo::kRotate ? 3 : mode == TransformGizmo::kMove ? 0 : 6;
    for (int32_t c = 0; c < 3; ++c) edited[c] = first + c;
    if (flat) {
        edited[2] = -1;
        if (mode == TransformGizmo::kRotate) {
            edited[0] = turn;
            edited[1] = -1;
        }
    }

    const std::vector<NodeInstance> instances = GizmoInstancesOf(rootScene, runtime, layerTime);

    // Stays alive to the end of the method, so every pick and drag below uses the flat matrices,
    // and they are restored on any way out.
    const FlatGizmoView flatView(context, flat);
    const float aspect = ViewportAspect();

    const Vector2 stored(m_mousePosition[0], m_mousePosition[1]);
    // Reads the input without a test, so it may only be called where the input is not null. Moves
    // measure from point 0 to point 1, turns and scales from point 2 to point 1.
    const auto point = [&](int32_t i) { return Vector2(input->m_dragPoints[i].m_x, input->m_dragPoints[i].m_y); };
    for (const NodeInstance& instance : instances) {
        // Evaluated at this instance's time, so that the drag starts from the values that hold
        // there.
        node.EvaluateProperties(float(instance.time), 0.0f);
        // Channels the node lacks count as 0, or as 1 for the scales.
        float current[10] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0};
        for (int32_t c = 0; c < 10; ++c)
            if (p[c]) current[c] = p[c]->GetChannelValue(0);
        uint32_t lockMask = 0;
        float base[3] = {0, 0, 0};
        for (int32_t c = 0; c < 3; ++c) {
            if (edited[c] < 0) continue;
            base[c] = current[edited[c]];
            // Bit c stands for component c of the mode: with the second and third properties
            // locked the mask is 6.
            if (p[edited[c]] && p[edited[c]]->GetLocked()) lockMask |= 1u << c;
        }
        const Vector3 position(current[0], current[1], flat ? 0.0f : current[2]);
        const Vector3 angles(current[3], current[4], current[5]);
        // In the other cases, a move or scale without keep, the vector still holds what an earlier
        // call left in it.
        if (mode == TransformGizmo::kRotate || keep) {
            v[0] = base[0];
            v[1] = base[1];
            v[2] = base[2];
        }
        const Vector3 working(v[0], v[1], v[2]);

        const Core::Matrix44& W = instance.parentMatrix;
        const GizmoFrames frames =
                GizmoFramesOf(W, mode, space, input && mode == TransformGizmo::kMove ? working : position, position, flat);
        const Core::Matrix44& F = frames.F;
        const Core::Matrix44& N = frames.N;
        const Core::Matrix44& Q = frames.Q;
        const Vector3& origin = frames.origin;
        const bool worldAxes = frames.worldAxes;
        const Core::Matrix44 placed = ScaleGizmoPlacement(flat, aspect, position, current[turn], angles, F);
        const bool scaling = mode == TransformGizmo::kScale || mode == TransformGizmo::kUniformScale;

        // Hover.
        const Vector2 hoverPoint = input && mode == TransformGizmo::kMove ? point(0) : stored;
        // During a drag a handle from 0 to 5 is held and not picked again, even if the mouse slips
        // off it. Handles from 6 up are picked afresh while handle dragging is on.
        const bool hover = input ? (m_hoveredHandle == -1 || (m_hoveredHandle >= 6 && s_handleDragging))
                                 : s_handleDragging;
        if (hover) {
            if (flat && mode == TransformGizmo::kMove)
                m_hoveredHandle = renderer->PickMove2D(context, F, origin, int32_t(lockMask), hoverPoint);
            else if (flat && mode == TransformGizmo::kRotate)
                m_hoveredHandle = renderer->PickRotate2D(context, F, origin, current[turn], hoverPoint);
            else if (flat)
                m_hoveredHandle = renderer->PickScale2D(context, placed, Vector3(0, 0, 0), int32_t(lockMask), hoverPoint);
            else switch (mode) {
            case TransformGizmo::kMove:
                m_hoveredHandle = renderer->PickMove3D(context, F, origin, N, int32_t(lockMask), hoverPoint);
                break;
            case TransformGizmo::kRotate:
                m_hoveredHandle = renderer->PickRotate3D(context, F, origin, working, 0, int32_t(lockMask), hoverPoint);
                break;
            case TransformGizmo::kScale:
                m_hoveredHandle = renderer->PickScale3D(context, placed, Vector3(0, 0, 0), int32_t(lockMask), hoverPoint);
                break;
            default:
                m_hoveredHandle = renderer->PickUniformScale3D(context, placed, Vector3(0, 0, 0), hoverPoint);
                break;
            }
        }
        if (!input) continue;

        // Drag.
        const int32_t h = m_hoveredHandle;
        // The highest handle that can be dragged in this mode: 5 for moving and for scaling a node
        // that is not flat, 2 otherwise. A handle above that can be hovered but does not start a
        // handle drag.
        const int32_t range = mode == TransformGizmo::kMove || (mode == TransformGizmo::kScale && !flat) ? 5 : 2;
        const bool onHandle = s_handleDragging && h >= 0 && h <= range;
        Vector3 out = working;
        bool changed = false;
        if (flat) {
            // Flat gizmos drag only on a handle.
            Vector2 moved;
            float angle = 0.0f;
            if (onHandle && mode == TransformGizmo::kMove) {
                changed = EditorObjectRenderer::DragMove2D(context, point(0), point(1), h, Vector2(origin.x, origin.y), moved);
                out = Vector3(moved.x, moved.y, origin.z);
            } else if (onHandle && mode == TransformGizmo::kRotate) {
                changed = EditorObjectRenderer::DragRotate2D(context, point(2), point(1), working.x, angle);
                out = Vector3(angle, 0.0f, 0.0f);
            } else if (onHandle) {
                changed = EditorObjectRenderer::DragUniformScale2D(context, point(2), point(1),
                                                                  Vector2(working.x, working.y), moved);
                out = Vector3(moved.x, moved.y, 0.0f);
            }
        } else switch (mode) {
        case TransformGizmo::kMove:
            if (onHandle)
                changed = EditorObjectRenderer::DragMove3D(context, F, origin, N, point(0), point(1), h, out);
            else if (m_dragAxis != -1)
                changed = EditorObjectRenderer::DragMoveOnPlane(context, F, origin, point(0), point(1), m_dragAxis, out);
            break;
        case TransformGizmo::kRotate:
            if (onHandle)
                changed = EditorObjectRenderer::DragRotate3D(context, F, point(2), point(1), h, 0, Q, working, angles, out);
            else
                changed = EditorObjectRenderer::DragRotate3DAlternate(point(2), point(1), m_dragAxis, 0, Q, working,
                                                                      angles, out);
            break;
        case TransformGizmo::kScale:
            if (onHandle)
                changed = EditorObjectRenderer::DragScale3D(context, placed, point(2), point(1), h, working, out);
            else
                changed = EditorObjectRenderer::DragScale3DAlternate(point(2), point(1), m_dragAxis, working, out);
            break;
        default:
            if (onHandle || m_dragAxis != -1)
                changed = EditorObjectRenderer::DragUniformScale3D(point(2), point(1), working, out);
            break;
        }
        // Nothing is captured or written for a drag without effect, so it leaves no trace in the
        // undo history.
        if (!changed) continue;
        // With world axes the drag gives a world position, while the position property is relative
        // to the parent, so the result goes back through the inverse of W. The determinant handed
        // over is kept at least 0.000001 away from zero with its sign; exactly 0 becomes
        // +0.000001.
        if (mode == TransformGizmo::kMove && worldAxes) {
            float determinant = W.Determinant();
            if (determinant > -0.000001f && determinant < 0.000001f)
                determinant = determinant < 0.0f ? -0.000001f : 0.000001f;
            const Core::Matrix44 inverse = Core::MatrixInverse(&determinant, W);
            Vector3 local;
            Core::TransformCoord(local, out, inverse);
            out = local;
        }
        // Stored before the locks are looked at, so the working vector follows the drag even for a
        // component that is not written.
        if (scaling) {
            v[0] = out.x;
            v[1] = out.y;
            v[2] = out.z;
        }
        const float values[3] = {out.x, out.y, out.z};
        for (int32_t c = 0; c < 3; ++c) {
            if (edited[c] < 0) continue;
            PropertyNumber* property = p[edited[c]];
            // Components that did not change are left alone, so dragging along X adds no edits to
            // Y and Z.
            if (!property || property->GetLocked() || values[c] == current[edited[c]]) continue;
            // The capture has to come before the write, since it is the old value that undo needs.
            if (Document* document = Document::GetCurrentDocument()) document->CaptureProperty(&node, property);
            WriteEditedValue(property, values[c], instance.time, *input);
            property->WidenRangeToValues();
            OnPropertyChanged(property);
        }
    }
}

// Returns false when there is no camera or layer, and the caller then treats the input as meant
// for the gizmos.
bool BaseRootNode::NavigateViewportCamera(const ViewportInput& input)
{
    Scenegraph::BaseCameraNode* camera = GetViewportCamera();
    Layer* layer = GetLayer();
    if (!camera || !layer) return false;
    // The camera's owner: the last node of the layer, not an instance,
    // whose run-time node is the camera; each candidate is captured for
    // undo and evaluated at its own time.
    Effect* owner = nullptr;
    std::vector<Node*> nodes;
    layer->CollectNodes(nodes);
    const int32_t layerTime = layer->GetTime().GlobalToLocal(input.m_time, false, nullptr);
    for (Node* node : nodes) {
        if (SceneNodeOf(node->GetSceneNode()) != camera) continue;
        if (Document* document = Document::GetCurrentDocument()) document->CaptureEffect(node);
        // The time goes through two steps, from document to layer above and from layer to node
        // here.
        node->EvaluateProperties(float(node->GetTime().GlobalToLocal(layerTime, false, nullptr)), 0.0f);
        if (!node->IsInstance())
            if (auto* effect = dynamic_cast<Effect*>(node)) owner = effect;
    }
    ViewportCameraProperties p;
    FindViewportCameraProperties(camera, p);
    // No owner means that the camera is one of the editor's own, whose values are properties of
    // this root.
    Effect* navigating = owner ? owner : this;
    // The kind of navigation follows from which properties were found. A zoom or distance without
    // a third rotation means orbiting; a perspective camera with all three rotations flies freely.
    if (camera->IsOrthographic())
        navigating->NavigateOrthographicCamera(input, camera, p.position[0], p.position[1], p.position[2],
                                               p.zoomOrDistance);
    else if (p.zoomOrDistance && !p.rotation[2])
        navigating->NavigateOrbitCamera(input, camera, 0, p.position[0], p.position[1], p.position[2], p.rotation[0],
                                        p.rotation[1], p.zoomOrDistance);
    else
        navigating->NavigateFreeCamera(input, camera, 0, p.position[0], p.position[1], p.position[2], p.rotation[0],
                                       p.rotation[1], p.rotation[2]);
    navigating->ApplyProperties(nullptr);
    return true;
}

int32_t BaseRootNode::ChooseDragAxis(float stepX, float stepY, bool secondButton)
{
    // No movement gives no axis, so the caller asks again at the next input. A step of (5, -2)
    // gives 0, (1, 3) gives 2, and a tie such as (3, 3) also gives 2; the second button makes it 1
    // regardless of direction.
    if (stepX == 0.0f && stepY == 0.0f) return -1;
    if (secondButton) return 1;
    return std::fabs(stepX) > std::fabs(stepY) ? 0 : 2;
}

void BaseRootNode::InverseScaleMatrix(Core::Matrix44& out, const Core::Matrix44& m)
{
    // The result is overwritten before m is read, so the two must not be the same matrix.
    out = Core::Matrix44();
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column) out.m[row][column] = row == column ? 1.0f : 0.0f;
    for (int32_t row = 0; row < 3; ++row) {
        float length = std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
        // Keeps the division below finite for a row scaled to zero; the factor is then 1000000.
        if (length < 0.000001f) length = 0.000001f;
        // A row's length is the scale along that axis: the row (0, 3, 4) has length 5 and gives
        // 0.2. Multiplying by this matrix from the left brings the row back to length 1.
        out.m[row][row] = 1.0f / length;
    }
}

} // namespace Tessarine::FXBase
