#pragma once
// An animation curve node ties one animated property to one animation layer. Its channels are the children of its
// compound property "d", one per numeric component of the property (or one holding the property's own value);
// the curves of a channel are the channel's FbxAnimCurve sources, of which the first is evaluated. The node is a
// source of the property it animates and of its layer; a composite node holds child curve nodes instead of
// channels.

#include <cstdint>

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxTime.h"

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxAnimStack;
class FbxChannelNode;
class FbxScene;

class FbxAnimCurveNode : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxAnimCurveNode);

    // Layout codes: what the animated property is.
    enum ELayout : int32_t {
        eLayoutNone = 0,
        eLayoutTranslation = 1,
        eLayoutRotation = 2,
        eLayoutScaling = 3,
        eLayoutQuaternion = 4
    };

    ~FbxAnimCurveNode() override;
    // Only between curve nodes: the object copy, the typed channel count, the channels' values and the quaternion
    // interpolation mode.
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    // Creates "d".
    void InitPropertyValues(bool force) override;
    // Frees the key-index hints and the legacy channel node, then the object's teardown.
    void Teardown(bool recursive) override;
    // A connection made or broken at the node's root property makes the scene's evaluator forget what it cached
    // for the property at the other end.
    bool ConnectNotify(const FbxConnectEvent& event) override;

    // --- creation ---
    // A node named after the property (ShortTransformName) in the scene, whose channels hold the property's
    // components: "X", "Y" (two doubles), "X", "Y", "Z" (three), "X" .. "W" (four), "0" .. "9", "A" .. "F" (a
    // matrix), each a "Number"; any other type gives one channel named after the property, of its data type.
    // Null for a null scene, an invalid property or a scene without manager. The caller connects the node.
    static FbxAnimCurveNode* CreateTypedCurveNode(const FbxObjectProperty& property, FbxScene* scene);
    // "T", "R" and "S" for "Lcl Translation", "Lcl Rotation" and "Lcl Scaling"; other names unchanged; "" for null.
    static const char* ShortTransformName(const char* name);
    // The layout code of the property's data type: "Lcl Translation" 1, "Lcl Rotation" 2, "Lcl Quaternion" 4,
    // "Lcl Scaling" 3, any other 0.
    void SetLayoutFromProperty(const FbxObjectProperty& property);
    int32_t GetLayout() const { return mLayout; }
    // Modes 0 (none) to 4; false (nothing stored) above 4.
    bool SetQuaternionInterpolation(uint16_t mode);
    uint16_t GetQuaternionInterpolation() const { return mQuaternionInterpolation; }
    // At least one child curve node, no curve on the node itself and no channel.
    bool IsComposite() const;
    // Destroys the channels added after the typed ones.
    void ResetChannels();
    uint8_t GetTypedChannelCount() const { return mTypedChannelCount; }
    // The index-th property the node animates (index 0 is the property), invalid when there is none.
    FbxObjectProperty GetConnectedProperty(int32_t index = 0) const;

    // --- channels ---
    // Appends a "Number" channel holding the value (flag animatable); its index, -1 for a null or empty name or
    // a name already used.
    int32_t AddChannel(const char* name, double value);
    uint32_t GetChannelsCount() const;
    FbxObjectProperty GetChannel(int32_t index) const;
    // Channel 0 for a null name, invalid for an empty one or a name no channel has.
    FbxObjectProperty GetChannel(const char* name) const;
    // 0 for a null or empty name; -1 when no channel has the name (exact comparison).
    int32_t GetChannelIndex(const char* name) const;
    // "" outside the channels.
    const char* GetChannelName(int32_t index) const;
    float GetChannelValue(int32_t index, float defaultValue) const;
    float GetChannelValueByName(const char* name, float defaultValue) const;
    // Nothing when the channel does not exist.
    void SetChannelValue(int32_t index, double value);

    // --- curves of the channels ---
    // False for a null curve or an invalid channel. In front: the channel's sources are disconnected, the curve
    // connected and the former sources connected again after it.
    bool ConnectToChannel(FbxAnimCurve* curve, int32_t channel, bool inFront = false);
    bool ConnectToChannel(FbxAnimCurve* curve, const char* channelName, bool inFront = false);
    bool DisconnectFromChannel(FbxAnimCurve* curve, int32_t channel);
    // A new curve in this node's scene connected to the channel of the node FindNode finds, holding the channel's
    // value as default. Null for a null or empty node name, no such node or channel, or a failed creation.
    FbxAnimCurve* CreateCurve(const char* nodeName, int32_t channel = 0);
    FbxAnimCurve* CreateCurve(const char* nodeName, const char* channelName);
    // The curves of the channel of the node FindNode finds (this node when the name finds none).
    int32_t CountCurves(int32_t channel, const char* nodeName = nullptr) const;
    FbxAnimCurve* GetCurve(int32_t channel, int32_t index = 0, const char* nodeName = nullptr) const;
    // The default value of a curve with a kernel.
    static void SetCurveDefaultValue(FbxAnimCurve* curve, float value);

    // --- look-up ---
    // This node when the (shortened) name begins with its name, else the first match below it; null for "".
    FbxAnimCurveNode* FindNode(const char* name) const;
    // Depth first: the root when its shortened name equals the shortened name, else its child curve nodes.
    static FbxAnimCurveNode* FindChildNode(FbxAnimCurveNode* root, const char* name);

    // --- animation ---
    // Some channel's first curve has a key; with recursion any child curve node counts, without it a composite
    // node is not animated.
    bool IsAnimated(bool recursive = false) const;
    // Unites the span with the key range of every channel's first curve with two keys or more, children first.
    bool WidenByKeyRange(FbxTickTimeSpan& span) const;
    // One double per channel: the first curve's value at the time, or the channel's value without a curve; with a
    // quaternion interpolation mode the legacy channel tree evaluates (rotations blended spherically).
    void Evaluate(double* values, FbxTickTime time);
    // False for a null node or buffer or a buffer shorter than the channels.
    static bool EvaluateChannels(FbxAnimCurveNode* node, double* values, uint32_t length, FbxTickTime time);

    // --- collections ---
    // Every curve of every channel of every curve node of every layer of the stack (array emptied first).
    static void CollectStackCurves(FbxAnimStack* stack, FbxDynArray<FbxAnimCurve*>& out);
    // For each layer of the stack and each property of the object, the curves of the property's curve node in the
    // layer (none is created). Nothing for a null object or stack.
    static void CollectObjectCurves(FbxObject* object, FbxAnimStack* stack, FbxDynArray<FbxAnimCurve*>& out);

    // --- legacy channel node ---
    // The legacy channel tree (built on demand, owned by the node): named after the node, of the type its layout
    // gives ("Translation", "Lcl Rotation", "Scaling", else "Number"); one channel attaches its kernel to the tree
    // itself, several become "Number" children named after the channels. Each channel's kernel is the one of its
    // first curve (shared) or, without such a curve, a temporary kernel holding the channel's value. With
    // noCreate only an existing tree is synchronised and rebuilt. Null when no tree exists or can be made.
    FbxChannelNode* BuildChannelNode(bool noCreate);
    // Detaches from the tree every kernel that is not temporary (the curves' kernels stay with the curves), drops
    // the tree's attachment and completes it; false without a tree.
    bool SyncChannelNode();
    // Synchronises, then destroys the tree (and the temporary kernels with it).
    void ReleaseChannelNode();
    // The tree's kernel of the channel is no longer temporary: a later synchronisation detaches it.
    void ClearTemporaryCurveFlag(int32_t index);
    FbxChannelNode* GetChannelNode() const { return mChannelNode; }
    // Each channel whose first curve has a kernel takes that kernel's default value, otherwise the default value of
    // the tree's kernel for the channel when a tree exists; the channel count.
    uint32_t PullCurveDefaults();

    FbxObjectProperty Channels;

protected:
    friend class FbxObject;
    FbxAnimCurveNode(FbxManager* manager, const char* name);

private:
    void FreeHints();

    uint8_t mTypedChannelCount = 0;
    FbxChannelNode* mChannelNode = nullptr;
    uint8_t* mTemporaryCurveFlags = nullptr;
    int32_t mTemporaryCurveFlagCount = 0;
    int32_t mLayout = eLayoutNone;
    uint16_t mQuaternionInterpolation = 0;
    int32_t* mHints = nullptr;
    int32_t mHintCount = 0;
};

// Fills the allocate callbacks of the stack, curve-node and curve classes into a table of callbacks (one slot per
// FbxClassRow) and installs the property's animation hooks.
void FbxInstallAnimationNodeClassAllocators(FbxAllocateCallback* rows);

} // namespace Tessarine::fbx
