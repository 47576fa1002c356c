#pragma once

// Photometric light profiles: the measured distribution of a luminaire read
// from an IESNA LM-63 text file (the 1991, 1995 and 2002 editions), kept
// with a light's data, stored inside the light's record, evaluated per
// direction and integrated over the sphere.

#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeVector.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class BaseDocument;
class BaseObject;
class BufferedFile;
class GeFilename;
class HyperFile;
struct UnitScaleValue;

// The most angles a profile holds in either direction.
constexpr int32_t kIesMaxAngles = 1024;
// The version of the profile record this library writes.
constexpr int32_t kIesRecordVersion = 4;

class IESLight
{
public:
    IESLight();
    virtual ~IESLight();
    IESLight(const IESLight&) = delete;
    IESLight& operator=(const IESLight&) = delete;

    // Reads an IES file into this freshly made profile: 1 on success; -1 the
    // file does not open; -2 too short or no "IESN"/"TILT" mark near its
    // start; -3 no memory; -5 the first bytes do not read or the reader
    // fails. The profile keeps what was read in every case.
    int32_t LoadFile(const GeFilename& name);
    // A new profile with copies of everything; null when memory runs out.
    IESLight* Clone() const;
    // The profile record (version 4).
    bool Write(HyperFile* file) const;
    // The profile record of any version into a fresh profile. False when the
    // arrays cannot be had or the stored counts cannot be right (outside
    // 0..1024 or more values than bytes left; the values are left unread):
    // the caller drops the profile.
    bool Read(HyperFile* file);

    // Relative intensity (value over the maximum) in the light's frame:
    // vertical angle from -z, horizontal angle from +y towards +x.
    double Evaluate(double x, double y, double z) const;
    // The maximum value and the integral of the relative intensity over the
    // unit sphere (seeded, so the same profile always gives the same total).
    void UpdateTotals();

    // Drops the arrays and sets both counts; false (counts 0) when memory
    // runs out or a count is outside 0..kIesMaxAngles.
    bool AllocateArrays(int32_t vertical, int32_t horizontal);
    void FreeArrays();
    double GetValue(int32_t v, int32_t h) const { return values[v + verticalCount * h]; }

    int32_t format = 0;
    int32_t tilt = 0;
    GeString manufacturer;
    GeString luminaireCatalog;
    GeString luminaire;
    GeString lampCatalog;
    GeString lamp;
    int32_t shape = 2;
    GeVector dimensions;
    double* verticalAngles = nullptr;
    double* horizontalAngles = nullptr;
    int32_t verticalCount = 0;
    int32_t horizontalCount = 0;
    double* values = nullptr;
    double maxValue = 0.0;
    double total = 12.566370614359172;
};

// The reader state of one IES file.
class IesReader
{
public:
    IesReader(BufferedFile& file, int64_t length) : m_file(file), m_length(length) {}

    bool ReadLine();
    bool NextToken();
    bool RestOfLine();
    // The keyword code of the current token (0 for none).
    int32_t Classify() const;
    bool ReadNumber(double& value);
    bool ReadInt(int32_t& value);
    bool ReadHeader(IESLight& profile);
    bool ReadPhotometry(IESLight& profile);

    const char* GetToken() const { return m_token; }
    int32_t GetTokenLength() const { return m_tokenLength; }

private:
    bool NextByte(char& c);

    BufferedFile& m_file;
    int64_t m_length = 0;
    int64_t m_consumed = 0;
    bool m_ended = false;
    char m_block[1024] = {};
    int32_t m_blockFill = 0;
    int32_t m_blockIndex = 0;
    char m_line[513] = {};
    int32_t m_lineLength = 0;
    int32_t m_linePosition = 0;
    char m_token[257] = {};
    int32_t m_tokenLength = 0;
};

// The emitter shape and sizes of a luminous opening W x L x H.
void IesShapeOf(double width, double length, double height, int32_t& shape, GeVector& dimensions);

// atan2(a, b) in radians, except that (0, 0) and a NaN a give pi / 2.
double PolarAngle(double a, double b);

// The metres of a unit scale (1.0 and a failure report for none).
double UnitToMetres(const UnitScaleValue* scale);
// How many units of b make one unit of a.
double UnitRatio(const UnitScaleValue* a, const UnitScaleValue* b);

// Installs a copy of the profile into a light object (type 5102) with the
// light type, sizes and texts it implies; the document (may be null) gives
// the unit of the sizes. False for a null or wrong object or profile.
bool ApplyIesProfile(BaseObject* object, IESLight* profile, BaseDocument* document);

// Gives the light class data the profile and gradient operations it uses.
void InstallLightProfileServices();

} // namespace Tessarine::c4dfile
