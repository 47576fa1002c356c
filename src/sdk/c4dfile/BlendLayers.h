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
class CBlendLayers
{
public:
    explicit CBlendLayers(BlendFolder* folder = nullptr) : m_folder(folder) {}
    ~CBlendLayers() { FreeAll(); }
    CBlendLayers(const CBlendLayers&) = delete;
    CBlendLayers& operator=(const CBlendLayers&) = delete;

    // A new layer of a type with its defaults; null for an unknown code
    // (reported) or when memory runs out.
    static BlendLayer* CreateLayer(int32_t type);
    // Creates a layer and appends it (growing by max(count / 100, 20)
    // entries when full); null when either fails.
    BlendLayer* AddLayer(int32_t type);
    void FreeAll();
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

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    BlendLayer* GetLayer(int32_t index) const { return (index >= 0 && index < m_count) ? m_layers[index] : nullptr; }
    BlendFolder* GetFolder() const { return m_folder; }

private:
    // Room for `extra` more layers (the capacity grows by at least `step`).
    bool Grow(int32_t step);
    bool Append(BlendLayer* layer, int32_t step);

    BlendLayer** m_layers = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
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

    // The layer record (see the top of this file); reading refuses a record
    // whose layer type differs from this layer's.
    static BlendLayer* ReadRecord(HyperFile& file, int32_t level);
    bool WriteRecord(HyperFile& file) const;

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

// The colour effects: each a fixed table of settings (see BlendEffects.cpp
// for the fields, defaults, channels and file orders).
class BlendEffect : public BlendLayer
{
public:
    using BlendLayer::BlendLayer;

    bool CopyTo(BlendLayer* destination, TransArray* table) const override;
    bool IsDifferent(const BlendLayer* other) const override;
    void ReleaseLinked(void*, void*) override {}

protected:
    // The effect's own fields (the destination has the same type).
    virtual bool CopyFieldsTo(BlendEffect& destination) const = 0;
    virtual bool FieldsDiffer(const BlendEffect& other) const = 0;
};

class BlendEffectBC : public BlendEffect
{
public:
    BlendEffectBC();
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;

    double values[3] = {0.0, 0.0, 1.0}; // 2000 brightness, 2001 contrast, 2002 gamma

protected:
    bool CopyFieldsTo(BlendEffect& destination) const override;
    bool FieldsDiffer(const BlendEffect& other) const override;
};

class BlendEffectHSL : public BlendEffect
{
public:
    BlendEffectHSL();
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;

    double values[3] = {0.0, 0.0, 0.0}; // 2000 hue, 2001, 2002
    int32_t colorize = 0;               // 2003

protected:
    bool CopyFieldsTo(BlendEffect& destination) const override;
    bool FieldsDiffer(const BlendEffect& other) const override;
};

class BlendEffectPosterize : public BlendEffect
{
public:
    BlendEffectPosterize();
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;

    int32_t levels = 5;    // 2000
    double width = 0.1;    // 2001

protected:
    bool CopyFieldsTo(BlendEffect& destination) const override;
    bool FieldsDiffer(const BlendEffect& other) const override;
};

class BlendEffectColorize : public BlendEffect
{
public:
    BlendEffectColorize();
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;
    bool IsSame(const BlendLayer* other, int32_t flag) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;

    // Whether the gradient value could be made (CreateLayer refuses the
    // layer otherwise).
    bool IsValid() const { return gradient.GetType() == 1000481; }

    int32_t input = 0;   // 2000
    GeValue gradient;    // 2001, custom data 1000481
    int32_t cycle = 0;   // 2002
    int32_t flag2003 = 0; // 2003

protected:
    bool CopyFieldsTo(BlendEffect& destination) const override;
    bool FieldsDiffer(const BlendEffect& other) const override;
};

// Clamp (type 7) and Clip (type 8).
class BlendEffectRange : public BlendEffect
{
public:
    explicit BlendEffectRange(int32_t type);
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;

    double low = 0.0;  // 2000
    double high = 1.0; // 2001

protected:
    bool CopyFieldsTo(BlendEffect& destination) const override;
    bool FieldsDiffer(const BlendEffect& other) const override;
};

class BlendEffectDistorter : public BlendEffect
{
public:
    BlendEffectDistorter();
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;

    int32_t noise = 13;      // 2000
    double strength = 0.1;   // 2001
    double scale = 5.0;      // 2002
    double octaves = 1.0;    // 2003
    double speed = 1.0;      // 2004
    int32_t wrap = 0;        // 2005
    int32_t mode = 3;        // 2006

protected:
    bool CopyFieldsTo(BlendEffect& destination) const override;
    bool FieldsDiffer(const BlendEffect& other) const override;
};

class BlendEffectTransform : public BlendEffect
{
public:
    BlendEffectTransform();
    bool ReadData(HyperFile& file, int32_t level) override;
    bool WriteData(HyperFile& file) const override;
    bool GetParameter(int32_t id, GeValue& out) const override;
    void GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const override;
    bool SetParameter(int32_t id, const GeValue& value) override;
    void SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value, int32_t& flags) override;

    double angle = 0.0;                   // 2000
    int32_t mirror = 0;                   // 2001
    int32_t flip = 0;                     // 2002
    GeVector scale{1.0, 1.0, 1.0};        // 2003
    GeVector move{0.0, 0.0, 0.0};         // 2004

protected:
    bool CopyFieldsTo(BlendEffect& destination) const override;
    bool FieldsDiffer(const BlendEffect& other) const override;
};

// The layer stack as a custom data value.
struct BlendData
{
    CBlendLayers layers;
    int32_t version = 2;
};

const struct CustomDataType& BlendDataType();

} // namespace Tessarine::c4dfile
