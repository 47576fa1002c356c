#pragma once

// The tags that carry settings of an object rather than geometry: the
// texture tag (type 5616) that puts a material on its object with a
// projection, the display tag (5613) and the compositing tag (5637). Their
// settings live in the element's data container; each also reads an older
// record of its own into it.

#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/Tags.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

enum : int32_t {
    kTagDisplay = 5613,
    kTagTexture = 5616,
    kTagCompositing = 5637,
    kChunkLegacyDisplay = 110009,
    kChunkLegacyTexture = 110010,
};

// Texture tag settings.
enum : int32_t {
    kTextureOffsetX = 1000,
    kTextureOffsetY = 1001,
    kTextureLengthX = 1002,
    kTextureLengthY = 1003,
    kTextureProjection = 1004,
    kTextureSide = 1005,
    kTextureRestriction = 1006,
    kTextureTile = 1007,
    kTextureSeamless = 1008,
    kTextureUseUvw = 1009,
    kTextureMaterial = 1010,
    kTexturePosition = 1011,
    kTextureSize = 1012,
    kTextureRotation = 1013,
    kTextureTilesX = 1014,
    kTextureTilesY = 1015,
    kTextureCamera = 1017,
    kTextureFilmRatio = 1018,
    kTexturePixelRatio = 1020,
    kTextureFilmIndex = 10000,
    kTexturePixelIndex = 10001,
};

class TextureTag : public BaseTag
{
public:
    TextureTag();

    // The legacy texture record (110010); an unnamed tag is named
    // "Texture".
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    // Tiles (1014, 1015) as reciprocal lengths, aspect indices (10000,
    // 10001) as ratios; the placement (1011..1013) drops the cached matrix.
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    // The cached projection matrix and its validity into the destination.
    virtual bool CopyMatrix(BaseTag* destination, int32_t flags, TransArray* table);

    bool IsMatrixValid() const { return m_matrixValid != 0; }
    const GeMatrix& GetProjectionMatrix() const { return m_projection; }
    void SetProjectionMatrix(const GeMatrix& matrix)
    {
        m_projection = matrix;
        m_matrixValid = 1;
    }
    // The material the tag applies (null when the link is empty or gone).
    BaseList2D* GetMaterial() const { return m_data.GetLinkedElement(kTextureMaterial); }
    void SetMaterial(BaseList2D* material) { m_data.SetLink(kTextureMaterial, material); }

private:
    bool ReadLegacyRecord(HyperFile* file, int32_t level);
    bool ReadLinkInto(HyperFile* file, int32_t id);

    int32_t m_matrixValid = 0;
    GeMatrix m_projection;
};

class DisplayTag : public BaseTag
{
public:
    DisplayTag();

    // The legacy display record (110009, files before 11611) and the tag's
    // own chunk (5613), which holds at most one nested chunk.
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    // Ids 1001..1015 answer the tag's fields.
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    // The fields, then the tag.
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;

    int32_t GetExtra() const { return m_extra; }
    void SetExtra(int32_t value) { m_extra = value; }

private:
    bool ReadLegacyRecord(HyperFile* file, int32_t level);
    bool ReadOwnChunk(HyperFile* file);
    // The int32 field of a parameter id, null for the others.
    int32_t* IntField(int32_t id);
    double* FloatField(int32_t id);

    int32_t m_setting1010 = 0;
    int32_t m_setting1007 = 0;
    int32_t m_setting1008 = 0;
    int32_t m_setting1009 = 0;
    int32_t m_setting1012 = 0;
    int32_t m_setting1014 = 0;
    int32_t m_extra = 0;
    int32_t m_setting1001 = 1;
    int32_t m_setting1002 = 1;
    double m_setting1004 = 1.0;
    double m_setting1006 = 1.0;
    int32_t m_setting1015 = 1;
};

class CompositingTag : public BaseTag
{
public:
    CompositingTag();

    // The tag's own record (5637).
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
};

// The millisecond clock a new compositing tag stamps under 1157 (the
// system's steady clock by default); null brings the default back. Tests
// inject a fixed clock through it.
using CompositingClock = int32_t (*)();
void SetCompositingClock(CompositingClock clock);
int32_t CompositingClockNow();

} // namespace Tessarine::c4dfile
