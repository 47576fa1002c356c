#pragma once
// The base of every node type of a document. To the document node it adds
// the node type's identity (its descriptor), the Effect element of the
// document (save and tree load) and the binding between the node's
// properties and the run-time scene-graph node the type embeds.
//
// A node type's constructor runs Effect's, then binds its embedded
// run-time node (BindSceneNode) and registers its properties with the
// add-property helpers of its property manager. On activation the
// properties are evaluated at time 0 and the type pushes its members into
// its run-time node (ApplyProperties) and binds the run-time envelopes to
// its animated properties (BindEnvelope). Every frame Update evaluates the
// properties at the frame's time and writes the time bar, active flag and
// colour into the run-time node.

#include "fxbase/application/Descriptors.h"
#include "fxbase/application/Node.h"
#include "fxbase/effect/RuntimeNodeBinding.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Envelope;
class Matrix44;
class XmlNode;
}

namespace Tessarine::Scenegraph {
class BaseCameraNode;
class BaseNode;
}

namespace Tessarine::FXBase {

class DragObjectManager;
class LoadContext;
class PropertyNumber;
class PropertyRowTable;
class SaveContext;
class ViewportInput;
struct CurvePoints;
struct NodeAction;

// The properties that drive a viewport camera; null where the camera has
// none. The three integers are never set.
struct ViewportCameraProperties {
    PropertyNumber* position[3] = {nullptr, nullptr, nullptr};
    PropertyNumber* rotation[3] = {nullptr, nullptr, nullptr}; // pitch, heading, bank
    int32_t unused[3] = {0, 0, 0};
    PropertyNumber* zoomOrDistance = nullptr;
};

class Effect : public Node {
public:
    Effect();
    ~Effect() override;

    // --- identity ---------------------------------------------------------

    // Copies all six fields; the factory's create request calls it right
    // after construction.
    void SetDescriptor(const EffectDescriptor& descriptor);
    const EffectDescriptor& GetDescriptor() const { return *m_descriptor; }
    // The node type's class GUID (the descriptor's).
    std::string GetClassId() const override;
    bool HasClassId(const char* classId) const override;
    // The class GUID the Effect element carries: the descriptor's; the
    // placeholder of a missing node type answers the one it stands for.
    virtual std::string GetSavedClassId() const;

    // --- Node's interface -------------------------------------------------

    int IsInstance() const override { return 0; }
    // Writes the Effect element.
    bool Save(SaveContext* context) override;
    // Reads the Effect element from the load context's current element.
    bool Load(LoadContext* context) override;
    // Evaluates every property at time 0, then Node's activation (input
    // links, ApplyProperties, keyframe colour).
    bool Activate() override;
    // The bound run-time node, or null when the type embeds none.
    RuntimeNode* GetSceneNode() override;
    // The names of the run-time node's inputs (only its standalone ones
    // with ownInputsOnly) and, unless ownInputsOnly, its named resources.
    void ListInputNames(std::vector<std::string>& names, bool ownInputsOnly) override;
    void ListChildNodeInputNames(std::vector<std::string>& names, ChildNode* record, bool ownInputsOnly) override;
    void CollectInputSlots(bool ownInputsOnly) override;
    // Without an override, the bound run-time node takes the time bar and
    // active flag directly (its binding takes no colour); else as Node's.
    void WriteFrameToSceneNode() override;

    // --- what node types override -------------------------------------------

    virtual bool IsSoundNode() const { return false; }
    // Extra XML content between the Time element and the sub-node records.
    virtual bool SaveExtra(SaveContext* context);
    virtual float GetViewportNavigationSpeed() const { return 2.0f; }
    // How the viewport gizmo edits the node: 0 not at all, 1 in three
    // dimensions, 2 flat on the layer.
    virtual int32_t GetTransformKind() const { return 0; }
    // The editor's action buttons: a node type appends its actions, and the
    // editor runs one by its exact name. An action that needs a path asks
    // the file dialog in use (FileDialog::Get), so the player, which
    // installs none, never opens one. Unknown names do nothing.
    virtual void ListActions(std::vector<NodeAction>& /*actions*/) {}
    virtual void RunAction(const std::string& /*name*/, void* /*ownerWindow*/) {}

    // --- editing viewport -------------------------------------------------------
    // The node's layer's root node answers these for the layer; every edit
    // goes through the properties, at the node-local time of the input,
    // with the input's keyframing settings.

    // Forwards to the layer's root node.
    virtual void DrawViewportOverlay(DragObjectManager& manager, const Core::Matrix44& view,
                                     const Core::Matrix44& projection);
    // The camera the layer's root node views through; null without one.
    virtual Scenegraph::BaseCameraNode* GetViewportCamera();
    // The properties driving the camera: the root node's "Perspective
    // Camera" group for its editor cameras, else the "Transform" group (and
    // "Attributes"/"Distance", which clears the bank) of the layer's first
    // node whose run-time node is the camera.
    virtual void FindViewportCameraProperties(Scenegraph::BaseNode* camera, ViewportCameraProperties& out);
    // One mouse step of a free, orbit or orthographic camera. Null
    // properties: nothing happens. The int arguments are not read.
    void NavigateFreeCamera(const ViewportInput& input, Scenegraph::BaseCameraNode* camera, int32_t unused,
                            PropertyNumber* positionX, PropertyNumber* positionY, PropertyNumber* positionZ,
                            PropertyNumber* rotationX, PropertyNumber* rotationY, PropertyNumber* rotationZ);
    void NavigateOrbitCamera(const ViewportInput& input, Scenegraph::BaseCameraNode* camera, int32_t unused,
                             PropertyNumber* positionX, PropertyNumber* positionY, PropertyNumber* positionZ,
                             PropertyNumber* rotationX, PropertyNumber* rotationY, PropertyNumber* distance);
    void NavigateOrthographicCamera(const ViewportInput& input, Scenegraph::BaseCameraNode* camera,
                                    PropertyNumber* positionX, PropertyNumber* positionY, PropertyNumber* positionZ,
                                    PropertyNumber* zoom);
    // Rebuilds the node's drag objects and lines (its transform gizmo).
    void DrawTransformGizmo();
    // One mouse step on the node's "Transform" properties by the
    // manipulator mode; the second argument is not read.
    void ManipulateTransform(const ViewportInput& input, void* unused);

    // A new instance node standing for this effect, one reference for the
    // caller; null when no instance node type is registered.
    Node* CreateInstance();

    // --- binding properties to the run-time node ----------------------------

    // The envelope takes the number property's keyframe track for the
    // channel, its default, time scale and DMX channel. Nothing happens for
    // a missing or non-number property or a null envelope.
    void BindEnvelope(const char* groupName, const char* propertyName, int32_t channel, Core::Envelope* envelope);
    void BindEnvelope(const std::string& groupName, const std::string& propertyName, int32_t channel,
                      Core::Envelope* envelope);
    // The number property's channel pairs as curve points.
    void BindCurvePoints(const char* groupName, const char* propertyName, CurvePoints* points);
    void BindCurvePoints(const std::string& groupName, const std::string& propertyName, CurvePoints* points);

    // The embedded run-time scene-graph node (not owned), or null.
    Scenegraph::BaseNode* GetRuntimeNode() const { return m_boundNode; }

private:
    // The view of the run-time node handed to the document's callers; the
    // frame reads the node from the frame words instead (m_boundNode).
    RuntimeNodeBinding m_sceneNode;

protected:
    // One child element of the Effect element (the context's current one).
    bool LoadChild(LoadContext* context, Core::XmlNode* child);

    // An edit of the first channel at a node time, with the input's
    // keyframing settings; the other channels keep their values.
    static void WriteEditedValue(PropertyNumber* property, float value, int32_t time, const ViewportInput& input);

    // The time bar and active flag written straight into the bound run-time
    // node (if any), without reading the binding.
    void WriteTimeBarToBoundNode();

    // Node types call it in their constructors with the run-time node they
    // embed (null: none). A type that answers GetSceneNode with a node of
    // its own binds none: the frame writes into the bound node directly.
    void BindSceneNode(Scenegraph::BaseNode* node)
    {
        m_sceneNode.SetNode(node);
        m_boundNode = node;
    }

    // A node type whose class is its own, not a registered descriptor's.
    void SetClassId(const char* classId);

    // Every node of a type holds the same descriptor: one copy of each
    // distinct descriptor is kept for the process, and a node points at it.
    const EffectDescriptor* m_descriptor;

private:
    // The class GUID's first characters as one word, kept with the
    // descriptor: a walk asking every node for a class settles almost every
    // answer without reading the GUID's text.
    uint64_t m_classIdHead = 0;

public:
    // The tables of property rows the node type declared (PropertyRows.h),
    // kept for the node's life; the row functions there read and fill them.
    std::vector<std::unique_ptr<PropertyRowTable>>& PropertyRowTables() { return m_propertyRows; }
    const std::vector<std::unique_ptr<PropertyRowTable>>& PropertyRowTables() const { return m_propertyRows; }

private:
    // The layer's root node when it has a run-time output node, else null.
    Effect* FindViewportRoot();
    // The input's document time through the layer's and the node's time.
    int32_t ToNodeLocalTime(int32_t documentTime) const;
    // Writes the channels of the written mask, channel 0 of each property.
    void WriteNavigated(PropertyNumber* const* properties, const float* values, uint32_t written, int32_t time,
                        const ViewportInput& input, bool notify);

    std::vector<std::unique_ptr<PropertyRowTable>> m_propertyRows;

public:
    // Scratch values the layer's viewport manipulation keeps per selected
    // node; the effect never reads them. Last, so that a node type's own
    // first words fill the four bytes after them.
    float m_manipulation[3] = {0.0f, 0.0f, 0.0f};
};

// Node types and material groups bind envelopes of properties they hold.
// 0 when the property or the envelope is null, else 1.
int32_t FillEnvelopeFromProperty(PropertyNumber* property, int32_t channel, Core::Envelope* envelope);
void FillCurvePointsFromProperty(PropertyNumber* property, CurvePoints* points);

} // namespace Tessarine::FXBase
