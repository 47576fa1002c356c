#pragma once

// A view's display settings: a flat record that mirrors a subset of the
// view's parameters in converted form (inverted flags, draw modes derived
// from pairs of parameters, a bit mask of element filters). It travels as
// chunk 110008 inside the view's chunks.

#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeVector.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseDraw;
class HyperFile;

constexpr int32_t kChunkDisplaySettings = 110008;
constexpr int32_t kDisplaySettingsLevel = 9;

// The draw mode of a display type (1003 or 1004) and its kind (1042 or
// 1043).
int32_t DrawModeOf(int32_t type, int32_t kind);

class BaseDrawPref
{
public:
    BaseDrawPref() = default;
    BaseDrawPref(const BaseDrawPref&) = delete;
    BaseDrawPref& operator=(const BaseDrawPref&) = delete;
    virtual ~BaseDrawPref() = default;

    // Chunk 110008 at level 9.
    virtual void WriteRecord(HyperFile* file) const;
    // False for any other chunk id; takes the fields of the chunk's level
    // and skips the rest.
    virtual bool ReadRecord(HyperFile* file, int32_t chunkId, int32_t level);

    // Copies every field, the file name included.
    void AssignValues(const BaseDrawPref& other);
    // Fills the fields from the view's parameters (its `data` container).
    BaseDrawPref& Refresh(const BaseDraw& view);

    int32_t p1000 = 0;
    int32_t p1001 = 1;
    int32_t p1002 = 1;
    int32_t drawMode = 0;
    int32_t secondDrawMode = 0;
    int32_t p1005 = 1;
    int32_t p1006 = 1;
    int32_t p1007 = 1;
    int32_t p1008 = 1;
    int32_t p1009 = 1;
    int32_t p1010 = 0;
    GeFilename p1011;
    double p1012 = 0.0;
    double p1013 = 0.0;
    double p1014 = 800.0;
    double p1015 = 600.0;
    GeVector p1016{-0.258819, 0.0, -0.9659258};
    int32_t fixedFlag = 1;
    int32_t filterMask = 0;
    int32_t p1030 = 1;
    int32_t p1063 = 1;
    int32_t p1033 = 3;
    int32_t p1100 = 5;
    int32_t p1101 = 2;
    int32_t p1035 = 0;
    int32_t p1044 = 0;
    int32_t p1022 = 0;
    int32_t p1060 = 0;
    int32_t p1062 = 0;
    int32_t p1059 = 0;
    int32_t p1061 = 0;
    int32_t p1069 = 0;
    double p1105 = 3.0;
    int32_t p1070 = 0;
    int32_t p1072 = 0;
    int32_t p1074 = 0;
    int32_t p1081 = 0;
};

} // namespace Tessarine::c4dfile
