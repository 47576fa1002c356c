#pragma once

// Layers: a tree of their own beside the objects, each with ten flags, a
// colour and a list of child layers.

#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeVector.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

constexpr int32_t kTypeLayer = 100004801;
constexpr int32_t kChunkLayerRecord = 110313;

class LayerObject : public BaseList4D
{
public:
    // Defaults, then the child list from the host's root-layer factory.
    LayerObject();
    ~LayerObject() override = default;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == kTypeLayer; }
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetType() const override { return kTypeLayer; }
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    BaseList2D* Clone(int32_t flags, TransArray* table) override;
    // Called by the document's execute walk; the host's layer class
    // overrides it.
    virtual bool Execute() { return true; }

    // Flags 1000..1010 but 1009 (the colour); 0 for other ids.
    int32_t GetFlag(int32_t id) const;
    void SetFlag(int32_t id, int32_t value);
    const GeVector& GetColor() const { return m_color; }
    void SetColor(const GeVector& color) { m_color = color; }
    RootLayer* GetChildLayers() const;
    LayerObject* GetFirstChildLayer() const;

private:
    RootLayer* EnsureChildren();
    // Flags S V R M L G D E A and 1010, by parameter id 1000..1008, 1010.
    int32_t m_flagS = 0;
    int32_t m_flagV = 1;
    int32_t m_flagR = 1;
    int32_t m_flagM = 1;
    int32_t m_flagL = 0;
    int32_t m_flagG = 1;
    int32_t m_flagD = 1;
    int32_t m_flagE = 1;
    int32_t m_flagA = 1;
    GeVector m_color{1.0, 1.0, 1.0};
    int32_t m_flag1010 = 1;
};

} // namespace Tessarine::c4dfile
