#pragma once

#include <cstdint>

namespace Tessarine::fbx {

class FbxBlobValue;
class FbxHalfFloat;
class FbxLengthValue;
class FbxObject;
class FbxObjectQuery;
struct FbxDateTimeValue;
class FbxPropertyRef;
class FbxPropertyTable;
class FbxText;
class FbxTickTime;
class FbxValueType;

// Handle to one property of an object: a {property table, index} pair. It owns nothing; index 0
// of a table owned by an object is that object's root property. Value writes and reads ask and
// tell the owner object (its PropertyNotify, when the owner has object flag 1), connections ask
// and tell both owners (ConnectNotify). Every operation on an invalid handle does nothing and
// answers the invalid handle, null, 0, -1 or false.
class FbxObjectProperty {
public:
    FbxObjectProperty() = default;
    FbxObjectProperty(FbxPropertyTable* table, int32_t index) : mTable(table), mIndex(index) {}
    explicit FbxObjectProperty(const FbxPropertyRef& ref);
    FbxPropertyRef ToRef() const;

    FbxPropertyTable* GetTable() const { return mTable; }
    int32_t GetIndex() const { return mIndex; }
    bool IsValid() const { return mTable != nullptr && mIndex != -1; }
    bool IsRoot() const { return mTable != nullptr && mIndex == 0; }

    bool operator==(const FbxObjectProperty& other) const { return mTable == other.mTable && mIndex == other.mIndex; }
    bool operator!=(const FbxObjectProperty& other) const { return !(*this == other); }
    bool operator<(const FbxObjectProperty& other) const;
    bool operator>(const FbxObjectProperty& other) const { return other < *this; }

    // --- creation and destruction ---
    // A new property below the owner's root property; with checkDuplicate an existing child of that
    // name (whatever its type) is answered instead and wasFound set.
    static FbxObjectProperty Create(FbxObject* owner, const FbxValueType& dataType, const char* name,
                                    const char* label = nullptr, bool checkDuplicate = true, bool* wasFound = nullptr);
    static FbxObjectProperty CreateChild(const FbxObjectProperty& parent, const FbxValueType& dataType,
                                         const char* name, const char* label = nullptr, bool checkDuplicate = true,
                                         bool* wasFound = nullptr);
    static FbxObjectProperty ConstructChild(const FbxObjectProperty& parent, const char* name,
                                            const FbxValueType& dataType, const char* label = nullptr);
    // A child shaped like the source: name, type, label, bounds, flags 1..64 and enum names.
    static FbxObjectProperty CreateLike(FbxObject* owner, const FbxObjectProperty& source, bool checkDuplicate = true);
    static FbxObjectProperty CreateChildLike(const FbxObjectProperty& parent, const FbxObjectProperty& source,
                                             bool checkDuplicate = true);

    // Disconnects every source, then every destination, then removes the entry.
    bool Destroy();
    bool DestroyRecursive();
    bool DestroyChildren();

    // --- navigation ---
    FbxObjectProperty GetParent() const;
    FbxObjectProperty GetChild() const;
    FbxObjectProperty GetSibling() const;
    FbxObjectProperty FindChild(const char* name, bool caseSensitive = true) const;
    FbxObjectProperty FindChildByPath(const char* path, bool caseSensitive = true) const;
    // The child with that name and data type; invalid when absent.
    FbxObjectProperty FindBelow(const char* name, const FbxValueType& dataType, bool caseSensitive = true) const;
    // Every property below this one, at any depth, in increasing index order; invalid at the end.
    FbxObjectProperty GetFirstBelow() const;
    FbxObjectProperty GetNextBelow(const FbxObjectProperty& previous) const;
    FbxObject* GetOwnerObject() const;

    // --- names and type ---
    FbxText GetName() const;
    const char* GetNameChars() const;
    FbxText GetHierarchicalName() const;
    FbxText GetLabel(bool nameWhenEmpty = false) const;
    bool SetLabel(const char* label);
    void GetDataType(FbxValueType& out) const;
    int32_t GetBasicType() const;

    // --- values ---
    bool SetValue(const void* value, int32_t basicType, bool checkEqual = true);
    bool GetValue(void* out, int32_t basicType) const;
    bool NotifySetRequest() const;
    bool NotifySet() const;
    bool NotifyGet() const;
    // The notification type of a read (FbxObject::PropertyNotify).
    static constexpr int32_t kGetNotification = 2;
    // NotifyGet for a caller that already holds the owner object (what GetOwnerObject answers now); inline in
    // FbxObject.h.
    bool NotifyGetTo(FbxObject* owner) const;
    // The value as GetValue reads it, without the get notification (for a caller that has just sent it).
    bool ReadValue(void* out, int32_t basicType) const;

    int8_t GetByte() const;
    uint8_t GetUByte() const;
    int16_t GetShort() const;
    uint16_t GetUShort() const;
    uint32_t GetUInteger() const;
    int64_t GetLongLong() const;
    uint64_t GetULongLong() const;
    bool GetBool() const;
    int32_t GetInt() const;
    float GetFloat() const;
    double GetDouble() const;
    void GetDouble3(double out[3]) const;
    FbxText GetText() const;
    FbxText GetString() const;
    FbxTickTime GetTime() const;
    FbxHalfFloat GetHalfFloat() const;
    void GetVector2(double out[2]) const;
    void GetVector4(double out[4]) const;
    void GetMatrix(double out[16]) const;
    FbxBlobValue GetBlob() const;
    FbxLengthValue GetDistance() const;
    FbxDateTimeValue GetDateTime() const;
    bool SetBool(bool value);
    bool SetInt(int32_t value);
    bool SetFloat(float value);
    bool SetDouble(double value);
    bool SetDouble3(const double value[3]);
    bool SetText(const char* value);
    bool SetTime(const FbxTickTime& value);
    bool SetHalfFloat(const FbxHalfFloat& value);
    bool SetVector2(const double value[2]);
    bool SetVector4(const double value[4]);
    bool SetMatrix(const double value[16]);
    bool SetBlob(const FbxBlobValue& value);
    bool SetDistance(const FbxLengthValue& value);
    bool SetDateTime(const FbxDateTimeValue& value);

    bool CopyValue(const FbxObjectProperty& source);
    bool ValueEquals(const FbxObjectProperty& other) const;

    // --- value inheritance ---
    bool IsValueInherited() const;
    bool IsValueOverridden() const;
    bool IsDefaultValue() const;
    bool SetValueInheritance(int32_t state);

    // --- flags and user words ---
    uint32_t GetFlags() const;
    bool GetFlag(uint32_t mask) const;
    bool ModifyFlag(uint32_t mask, bool value);
    int32_t GetFlagInheritType(uint32_t flag) const;
    bool SetFlagInheritType(uint32_t flag, int32_t state);
    bool IsFlagOverridden(uint32_t flag) const;
    bool SetUserTag(int32_t tag);
    int32_t GetUserTag() const;
    bool SetUserDataPointer(void* data);
    void* GetUserDataPointer() const;

    // --- bounds (slot 0 minimum, slot 2 maximum) ---
    bool SupportsBounds() const;
    bool SetLowerBound(double value);
    bool SetUpperBound(double value);
    bool SetBounds(double lower, double upper);
    bool HasLowerBound() const;
    bool HasUpperBound() const;
    double GetLowerBound() const;
    double GetUpperBound() const;

    // --- enum names ---
    int32_t AddEnumValue(const char* name);
    int32_t InsertEnumValue(int32_t index, const char* name);
    int32_t GetEnumCount() const;
    int32_t SetEnumValue(int32_t index, const char* name);
    bool RemoveEnumValue(int32_t index);
    const char* GetEnumValue(int32_t index) const;

    // --- animation (the animation classes answer through FbxPropertyAnimationHooks; without them null/false) ---
    FbxObject* GetAnimationEvaluator() const;
    // The curve node in the current layer: the owner itself when it is a layer, else the first layer of the
    // scene's current stack (or of its first stack). Null without a scene or layer, or when none exists and
    // creation is not asked.
    FbxObject* GetCurveNode(bool create = false) const;
    // The same in the first layer of the given stack, or of the scene's first stack for null.
    FbxObject* GetCurveNode(FbxObject* animStack, bool create) const;
    // The first curve-node source of the property that is a member of the layer; created when missing and asked.
    FbxObject* GetCurveNodeInLayer(FbxObject* layer, bool create = false) const;
    // The first curve of the named channel (channel 0 for a null or empty name) of the named curve node of the
    // property's curve node in the layer; with create a missing curve node or curve is made.
    FbxObject* GetCurve(FbxObject* layer, const char* curveNodeName, const char* channelName, bool create) const;
    // The curve of a channel of this property's own curve node on the layer.
    FbxObject* GetChannelCurve(FbxObject* layer, const char* channelName, bool create = false) const;
    // A curve node typed after the property, connected to the layer and the property (flag animated set).
    FbxObject* CreateCurveNode(FbxObject* layer) const;
    // Whether the curve node in the layer (in the current layer without one) has a curve with keys.
    bool IsAnimated(FbxObject* layer = nullptr) const;

    // --- connections between properties (both owners are asked and told, kinds 0 to 5) ---
    // Adds 2 when the type has neither 1 nor 2, and 4 when it has none of 4, 8 and 16.
    static int32_t CompleteConnectionType(int32_t type);

    bool ConnectSrc(const FbxObjectProperty& source, int32_t type = 0);
    bool ConnectDst(const FbxObjectProperty& destination, int32_t type = 0);
    bool ConnectSrcProperty(const FbxObjectProperty& source) { return ConnectSrc(source, 0); }
    bool ConnectDstProperty(const FbxObjectProperty& destination) { return ConnectDst(destination, 0); }
    bool DisconnectSrc(const FbxObjectProperty& source);
    bool DisconnectDst(const FbxObjectProperty& destination);
    bool DisconnectSrcProperty(const FbxObjectProperty& source) { return DisconnectSrc(source); }
    bool DisconnectDstProperty(const FbxObjectProperty& destination) { return DisconnectDst(destination); }
    bool DisconnectAllSrc();
    bool DisconnectAllDst();
    bool DisconnectAllSrcMatching(const FbxObjectQuery& criteria);
    bool DisconnectAllDstMatching(const FbxObjectQuery& criteria);
    bool IsConnectedSrc(const FbxObjectProperty& source) const;
    bool IsConnectedDst(const FbxObjectProperty& destination) const;
    bool IsConnectedSrcProperty(const FbxObjectProperty& source) const { return IsConnectedSrc(source); }
    bool IsConnectedDstProperty(const FbxObjectProperty& destination) const { return IsConnectedDst(destination); }

    int32_t GetSrcCount() const;
    int32_t GetDstCount() const;
    int32_t GetSrcCountMatching(const FbxObjectQuery& criteria) const;
    int32_t GetDstCountMatching(const FbxObjectQuery& criteria) const;
    FbxObjectProperty GetSrc(int32_t index) const;
    FbxObjectProperty GetDst(int32_t index) const;
    FbxObjectProperty GetSrcMatching(const FbxObjectQuery& criteria, int32_t index) const;
    FbxObjectProperty GetDstMatching(const FbxObjectQuery& criteria, int32_t index) const;
    FbxObjectProperty FindSrcMatching(const FbxObjectQuery& criteria, const char* name, int32_t start = 0) const;
    FbxObjectProperty FindDstMatching(const FbxObjectQuery& criteria, const char* name, int32_t start = 0) const;

    // Property-only views (entries that are not root properties of objects).
    int32_t GetSrcPropertyCount() const;
    int32_t GetDstPropertyCount() const;
    FbxObjectProperty GetSrcProperty(int32_t index) const;
    FbxObjectProperty GetDstProperty(int32_t index) const;
    FbxObjectProperty FindSrcProperty(const char* name, int32_t start = 0) const;
    FbxObjectProperty FindDstProperty(const char* name, int32_t start = 0) const;
    void ClearConnectionCache() const;

    // --- connections to objects (through their root properties) ---
    bool ConnectSrcObject(FbxObject* object, int32_t type = 0);
    bool ConnectDstObject(FbxObject* object, int32_t type = 0);
    bool DisconnectSrcObject(FbxObject* object);
    bool DisconnectDstObject(FbxObject* object);
    bool IsConnectedSrcObject(const FbxObject* object) const;
    bool IsConnectedDstObject(const FbxObject* object) const;
    bool DisconnectAllSrcObject();
    bool DisconnectAllDstObject();
    bool DisconnectAllSrcObjectMatching(const FbxObjectQuery& criteria);
    bool DisconnectAllDstObjectMatching(const FbxObjectQuery& criteria);
    int32_t GetSrcObjectCount() const;
    int32_t GetDstObjectCount() const;
    int32_t GetSrcObjectCountMatching(const FbxObjectQuery& criteria) const;
    int32_t GetDstObjectCountMatching(const FbxObjectQuery& criteria) const;
    FbxObject* GetSrcObject(int32_t index = 0) const;
    FbxObject* GetDstObject(int32_t index = 0) const;
    FbxObject* GetSrcObjectMatching(const FbxObjectQuery& criteria, int32_t index = 0) const;
    FbxObject* GetDstObjectMatching(const FbxObjectQuery& criteria, int32_t index = 0) const;
    FbxObject* FindSrcObject(const char* name, int32_t start = 0) const;
    FbxObject* FindDstObject(const char* name, int32_t start = 0) const;
    FbxObject* FindSrcObjectMatching(const FbxObjectQuery& criteria, const char* name, int32_t start = 0) const;
    FbxObject* FindDstObjectMatching(const FbxObjectQuery& criteria, const char* name, int32_t start = 0) const;

private:
    FbxPropertyTable* mTable = nullptr;
    int32_t mIndex = -1;
};

// The animation classes' answers to the property's animation queries, installed with those classes.
struct FbxPropertyAnimationHooks {
    // A new curve node for the property in the layer (FbxAnimLayer::CreateCurveNode).
    FbxObject* (*createCurveNode)(const FbxObjectProperty& property, FbxObject* layer) = nullptr;
    // The scene's current animation stack.
    FbxObject* (*currentStack)(FbxObject* scene) = nullptr;
    // The first curve of the channel of the named curve node found from the curve node, made when asked.
    FbxObject* (*channelCurve)(FbxObject* curveNode, const char* curveNodeName, const char* channelName,
                               bool create) = nullptr;
    // Whether the curve node has a curve with keys (without recursion).
    bool (*isAnimated)(const FbxObject* curveNode) = nullptr;
    // The scene's own evaluator, or null.
    FbxObject* (*sceneEvaluator)(FbxObject* scene) = nullptr;
};
void FbxSetPropertyAnimationHooks(const FbxPropertyAnimationHooks& hooks);
const FbxPropertyAnimationHooks& FbxGetPropertyAnimationHooks();

// What both owners of a connection hear, before and after it is made or broken.
struct FbxConnectEvent {
    enum Kind : int32_t {
        ConnectRequest = 0,
        Connecting = 1,
        Connected = 2,
        DisconnectRequest = 3,
        Disconnecting = 4,
        Disconnected = 5,
    };
    // 0: asked of the destination (it named a source); 1: asked of the source.
    enum Direction : int32_t { FromDestination = 0, FromSource = 1 };

    int32_t kind = 0;
    int32_t direction = 0;
    FbxObjectProperty source;
    FbxObjectProperty destination;
};

} // namespace Tessarine::fbx
