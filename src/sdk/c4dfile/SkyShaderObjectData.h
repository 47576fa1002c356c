#pragma once

// The class data of the physical sky object. Nearly every setting (sun,
// atmosphere, cloud layers, volumetric clouds, fog, rainbow, sun beams)
// is a parameter of the owner; Init writes the long list of defaults in
// their order. A few parameters are forwarded to the element the source
// link points at. The record holds the two links; files older than
// version 10819 get three settings rescaled.

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/Element.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class SplineCurveData;

constexpr int32_t kTypeSkyObject = 1011146;
// The video post a sky with parameter 10536 set needs in the render data.
constexpr int32_t kSkyVideoPostType = 1001049;
// The sub-container that mirrors the forwarded parameters of the source.
constexpr int32_t kSkySourceMirror = 4170;
// The last file version whose sky settings are rescaled on reading.
constexpr int32_t kSkyRescaledBeforeVersion = 10819;

// Whether a parameter id is forwarded to the source element (500, 1100 to
// 1102, 1108 to 1116).
bool IsSkyForwardedParameter(int32_t id);

class SkyShaderObjectData : public NodeData
{
public:
    SkyShaderObjectData() = default;
    ~SkyShaderObjectData() override;
    SkyShaderObjectData(const SkyShaderObjectData&) = delete;
    SkyShaderObjectData& operator=(const SkyShaderObjectData&) = delete;

    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    int32_t GetStoredLevel() const override { return 1; }
    bool Init() override;
    bool ReadData(HyperFile* file, int32_t chunkId, int32_t level) override;
    bool Execute() override { return false; }
    int32_t GetStoredType() const override { return 5154; }

    GeAliasLink& GetSourceLink() { return m_sourceLink; }
    GeAliasLink& GetSecondLink() { return m_secondLink; }
    const SplineCurveData* GetCurve() const { return m_curve; }

private:
    // The element parameters are forwarded to: the source link's target
    // unless that is the owner itself or another sky object.
    BaseList2D* ForwardTarget() const;
    void AddSkyVideoPost();

    GeAliasLink m_sourceLink;
    GeAliasLink m_secondLink;
    SplineCurveData* m_curve = nullptr;
};

} // namespace Tessarine::c4dfile
