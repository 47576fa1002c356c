#pragma once

// The layer stack of a layered shader: shader layers that link a shader
// element of the scene, colour effect layers that carry only settings, and
// folders that group layers into a sub-stack. The library reads, writes,
// copies and compares the stack and exposes each layer's settings as
// numbered parameters and animatable channels; it computes no pixels.
//
// A layer record in a file: type code, parameter 1001 (bool), name, stamp,
// parameter 1002, the type's own data, and from list level 2 on parameter
// 1000 (bool). A list: count, level, then its records.

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/ObjectArrays.h"
#include "sdk/c4dfile/ParameterId.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseList2D;
class BlendFolder;
class BlendLayer;
class HyperFile;
class TransArray;

// The custom data type that holds a layer stack.
constexpr int32_t kBlendDataId = 1011131;
// The level a folder writes its children with, and the blend data its
// stack.
constexpr int32_t kBlendListLevel = 3;

enum BlendLayerType : int32_t {
    kBlendFolder = 1,
    kBlendShader = 2,
    kBlendEffectBC = 3,
    kBlendEffectHSL = 4,
    kBlendEffectPosterize = 5,
    kBlendEffectColorize = 6,
    kBlendEffectClamp = 7,
    kBlendEffectClip = 8,
    kBlendEffectDistorter = 9,
    kBlendEffectTransform = 10,
};

// Parameter ids every layer has.
enum : int32_t {
    kBlendLayerEnabled = 1000,  // bool, 1 for a new layer
    kBlendLayerFlag1001 = 1001, // bool
    kBlendLayerMode1002 = 1002, // int32
};

// The bit a handled channel read or write sets in its flags argument.
constexpr int32_t kBlendChannelHandled = 2;

// A list of layers, owned and kept in file order.
class CBlendLayers : public CDynObjectArray<BlendLayer>
{
public:
    explicit CBlendLayers(BlendFolder* folder = nullptr) : m_folder(folder) {}
    ~CBlendLayers() override { FreeAll(); }
    CBlendLayers(const CBlendLayers&) = delete;
    CBlendLayers& operator=(const CBlendLayers&) = delete;

    // A new layer of a type with its defaults; null for an unknown code
    // (reported) or when memory runs out.
    static BlendLayer* CreateLayer(int32_t type);
    // Creates a layer and appends it (growing by max(count / 100, 20)
    // entries when full); null when either fails.
    BlendLayer* AddLayer(int32_t type);
    // With clear, the list is emptied first. A failed record leaves the
    // layers read before it.
    bool Read(HyperFile& file, bool clear);
    bool Write(HyperFile& file, int32_t level) const;
    // Replaces the destination's layers with copies (stamps kept); true when
    // the destination ends with as many layers.
    bool CopyTo(CBlendLayers& destination, TransArray* table) const;
    bool IsDifferent(const CBlendLayers* other) const;
    bool IsSame(const CBlendLayers* other, int32_t flag) const;
    // Passes the call to every layer.
    void ReleaseLinked(void* a, void* b);

    int32_t GetCapacity() const { return m_elements.GetCapacity(); }
    BlendLayer* GetLayer(int32_t index) const { return Get(index); }
    BlendFolder* GetFolder() const { return m_folder; }

    // The hooks of the object array: layers are made by type only.
    BlendLayer* CreateElement() override;
    void DestroyElement(BlendLayer** element) override;
    BlendLayer* CreateElementOfKind(int32_t type) override { return CreateLayer(type); }
    bool WriteElement(HyperFile& file, BlendLayer* layer) override;
    // Reading a record makes its layer from the stored type (see Read).
    bool ReadElement(HyperFile& file, BlendLayer* layer, int32_t level) override;

private:
    // Takes the layer over, growing the storage by `step` when it is full.
    bool Append(BlendLayer* layer, int32_t step);

    BlendFolder* m_folder = nullptr;
};

class BlendLayer
{
public:
    explicit BlendLayer(int32_t type, const char* name, int32_t extended);
    virtual ~BlendLayer() = default;
    BlendLayer(const BlendLayer&) = delete;
    BlendLayer& operator=(const BlendLayer&) = delete;

    virtual GeString GetName();
    virtual bool CopyTo(BlendLayer* destination, TransArray* table) const = 0;
    virtual bool ReadData(HyperFile& file, int32_t level) = 0;
    virtual bool WriteData(HyperFile& file) const = 0;
    // The base test: type, name, state, 1001, stamp, 1002 or 1000 differ.
    virtual bool IsDifferent(const BlendLayer* other) const;
    // The base test: other present, same type and name.
    virtual bool IsSame(const BlendLayer* other, int32_t flag) const;
    virtual bool GetParameter(int32_t id, GeValue& out) const;
    virtual void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const;
    virtual bool SetParameter(int32_t id, const GeValue& value);
    virtual void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags);
    virtual void ReleaseLinked(void* a, void* b);

    // The layer record (see the top of this file) at a list level: a new
    // layer, or null (reported) for an unknown type or a failed read.
    static BlendLayer* ReadRecord(HyperFile& file, int32_t level);
    bool WriteRecord(HyperFile& file, int32_t level) const;

    int32_t GetType() const { return m_type; }
    const GeString& GetStoredName() const { return m_name; }
    void SetName(const GeString& name) { m_name = name; }
    int32_t GetState() const { return m_state; }
    int32_t GetStamp() const { return m_stamp; }
    void SetStamp(int32_t stamp) { m_stamp = stamp; }
    int32_t GetExtended() const { return m_extended; }
    CBlendLayers* GetOwner() const { return m_owner; }
    void SetOwner(CBlendLayers* owner) { m_owner = owner; }

protected:
    // The base fields of a copy (name, type, state, 1000 to 1002, stamp).
    void CopyBaseTo(BlendLayer& destination) const;

    CBlendLayers* m_owner = nullptr;
    GeString m_name;
    int32_t m_type = 0;
    int32_t m_state = 1;
    int32_t m_flag1001 = 0;
    int32_t m_enabled = 1;
    int32_t m_stamp = 0;
    int32_t m_mode1002 = 0;
    int32_t m_extended = 0;

    friend class CBlendLayers;
};

class BlendFolder : public BlendLayer
{
public:
    BlendFolder();

    bool CopyTo(BlendLayer* destination, TransArray* table) const override;
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;
    bool IsDifferent(const BlendLayer* other) const override;
    bool IsSame(const BlendLayer* other, int32_t flag) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;
    void ReleaseLinked(void* a, void* b) override;

    CBlendLayers& GetChildren() { return m_children; }
    const CBlendLayers& GetChildren() const { return m_children; }
    double GetOpacity() const { return m_opacity; }

private:
    int32_t m_param2000 = 1;
    double m_opacity = 1.0;
    int32_t m_param2002 = 1;
    CBlendLayers m_children{this};
};

class BlendShader : public BlendLayer
{
public:
    BlendShader();

    // The linked element's name when the link resolves, else "BlendShader".
    GeString GetName() override;
    bool CopyTo(BlendLayer* destination, TransArray* table) const override;
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;
    bool IsDifferent(const BlendLayer* other) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;
    // Unlinks the linked shader from its scene list and deletes it.
    void ReleaseLinked(void* a, void* b) override;

    GeAliasLink& GetLink() { return m_link; }
    const GeAliasLink& GetLink() const { return m_link; }
    double GetOpacity() const { return m_opacity; }
    int32_t GetShaderStamp() const { return m_shaderStamp; }
    void SetShaderStamp(int32_t stamp) { m_shaderStamp = stamp; }

private:
    int32_t m_param2000 = 1;
    double m_opacity = 1.0;
    GeAliasLink m_link;
    int32_t m_shaderStamp = -1;
};

// The colour effects carry only settings. Each describes its fields (id,
// kind, place) and its channels (field, clamping range); the base answers
// parameters, channels, copies and comparisons from those tables, and each
// effect reads and writes its fields in its own file order.
enum class BlendFieldKind : int32_t {
    Int,   // int32
    Bool,  // int32 used as bool: stored as 0 or 1 by SetParameter
    Float, // float64
    Vector,
};

struct BlendField
{
    int32_t id = 0;
    BlendFieldKind kind = BlendFieldKind::Int;
    void* place = nullptr;
};

struct BlendChannel
{
    int32_t id = 0;        // the field
    bool clamped = false;  // whether a write clamps to [low, high]
    double low = 0.0;
    double high = 0.0;
};

class BlendEffect : public BlendLayer
{
public:
    using BlendLayer::BlendLayer;

    bool CopyTo(BlendLayer* destination, TransArray* table) const override;
    bool IsDifferent(const BlendLayer* other) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;
    void ReleaseLinked(void*, void*) override {}

    static constexpr int32_t kMaxFields = 8;

protected:
    // The effect's fields in table order; the count.
    virtual int32_t GetFields(BlendField* fields) = 0;
    int32_t ConstFields(BlendField* fields) const { return const_cast<BlendEffect*>(this)->GetFields(fields); }
    // The channel at an index; false when the effect has none there.
    virtual bool GetChannelSpec(int32_t channel, BlendChannel& spec) const = 0;
    // The field of an id, null when the effect has none.
    const BlendField* FindField(int32_t id, BlendField* fields, int32_t count) const;
};

class BlendEffectBC : public BlendEffect
{
public:
    BlendEffectBC();
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;

    double brightness = 0.0; // 2000
    double contrast = 0.0;   // 2001
    double gamma = 1.0;      // 2002

protected:
    int32_t GetFields(BlendField* fields) override;
    bool GetChannelSpec(int32_t channel, BlendChannel& spec) const override;
};

class BlendEffectHSL : public BlendEffect
{
public:
    BlendEffectHSL();
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;

    double hue = 0.0;        // 2000
    double saturation = 0.0; // 2001
    double lightness = 0.0;  // 2002
    int32_t colorize = 0;    // 2003

protected:
    int32_t GetFields(BlendField* fields) override;
    bool GetChannelSpec(int32_t channel, BlendChannel& spec) const override;
};

class BlendEffectPosterize : public BlendEffect
{
public:
    BlendEffectPosterize();
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;

    int32_t levels = 5;  // 2000
    double width = 0.1;  // 2001

protected:
    int32_t GetFields(BlendField* fields) override;
    bool GetChannelSpec(int32_t channel, BlendChannel& spec) const override;
};

class BlendEffectColorize : public BlendEffect
{
public:
    BlendEffectColorize();
    bool CopyTo(BlendLayer* destination, TransArray* table) const override;
    bool IsDifferent(const BlendLayer* other) const override;
    bool IsSame(const BlendLayer* other, int32_t flag) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;

    // Whether the gradient could be made (CreateLayer refuses the layer
    // otherwise).
    bool IsValid() const;

    int32_t input = 0;    // 2000
    GeValue gradient;     // 2001, custom data 1000481
    int32_t cycle = 0;    // 2002
    int32_t flag2003 = 0; // 2003

protected:
    int32_t GetFields(BlendField* fields) override;
    bool GetChannelSpec(int32_t channel, BlendChannel& spec) const override;
};

// Clamp (type 7) and Clip (type 8).
class BlendEffectRange : public BlendEffect
{
public:
    explicit BlendEffectRange(int32_t type);
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;

    double low = 0.0;  // 2000
    double high = 1.0; // 2001

protected:
    int32_t GetFields(BlendField* fields) override;
    bool GetChannelSpec(int32_t channel, BlendChannel& spec) const override;
};

class BlendEffectDistorter : public BlendEffect
{
public:
    BlendEffectDistorter();
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;

    int32_t noise = 13;    // 2000
    double strength = 0.1; // 2001
    double scale = 5.0;    // 2002
    double octaves = 1.0;  // 2003
    double speed = 1.0;    // 2004
    int32_t wrap = 0;      // 2005
    int32_t mode = 3;      // 2006

protected:
    int32_t GetFields(BlendField* fields) override;
    bool GetChannelSpec(int32_t channel, BlendChannel& spec) const override;
};

class BlendEffectTransform : public BlendEffect
{
public:
    BlendEffectTransform();
    // Channels 3 and 4 address the whole vector, or one component with a
    // first level of id 1000, 1001 or 1002 and type 19.
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;

    double angle = 0.0;            // 2000
    int32_t mirror = 0;            // 2001
    int32_t flip = 0;              // 2002
    GeVector scale{1.0, 1.0, 1.0}; // 2003
    GeVector move{0.0, 0.0, 0.0};  // 2004

protected:
    int32_t GetFields(BlendField* fields) override;
    bool GetChannelSpec(int32_t channel, BlendChannel& spec) const override;
};

// Parameter and channel values as numbers: int32, float64 and int64 values
// (0 for other types), and an int32 (a float64 value truncated).
double BlendNumberOf(const GeValue& value);
int32_t BlendIntOf(const GeValue& value);

// The layer stack as a custom data value.
struct BlendData
{
    CBlendLayers layers;
    int32_t version = 2;
};

const struct CustomDataType& BlendDataType();

} // namespace Tessarine::c4dfile
