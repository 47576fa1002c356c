#pragma once
// Maya cache data files in IFF form: "mc" files with FOR4 groups and 32-bit chunk sizes, "mcx" files with FOR8
// groups and 64-bit sizes.
//
// A data file starts with the header group (type "CACH": "VRSN", "STIM", "ETIM") and then holds channel groups
// (type "MYCH"); in a one-file cache each begins with "TIME". A channel inside its group is the triple "CHNM",
// "SIZE", data chunk ("DBLA", "DVCA", "INTA", "FBCA", "FVCA"). Every value is big-endian. Names open as plain
// files only, never as commands, descriptors or memory. Every count read from a file is checked against the
// chunk that holds it before anything is allocated or copied.

#include "sdk/fbx/components/aw/awcache/awCacheFileIO.h"

#include <memory>
#include <string>

namespace Tessarine::fbx {

class awCacheFileIffIO : public awCacheFileIO {
public:
    // The format text chooses the file class: "mcc" 32-bit, "mcx" 64-bit, anything else the file's first bytes
    // when it is opened (a new or unreadable file is written 64-bit).
    awCacheFileIffIO(int mode, const awWideString& format);
    ~awCacheFileIffIO() override;

    bool open(const awWideString& name) override;
    bool close() override;
    bool isOpen() const override;
    bool readHeader() override;
    bool writeHeader(const awWideString& version, int32_t start, int32_t end) override;
    bool beginChannelGroup() override;
    bool endChannelGroup() override;
    bool findChannelGroup() override;
    bool leaveGroup() override;
    bool writeTime(int32_t ticks) override;
    bool readTime(int32_t& ticks) override;
    bool findTime(int32_t ticks, int32_t& found) override;
    bool readGroupTime(int32_t& ticks) override;
    uint32_t readSize() override;
    bool writeDoubleArray(const double* values, uint32_t count) override;
    bool readDoubleArray(double* values, uint32_t count) override;
    bool writeFloatArray(const float* values, uint32_t count) override;
    bool readIntArray(int32_t* values, uint32_t count) override;
    bool writeIntArray(const int32_t* values, uint32_t count) override;
    bool readFloatArray(float* values, uint32_t count) override;
    bool writeDoubleVectorArray(const double* values, uint32_t count) override;
    bool readDoubleVectorArray(double* values, uint32_t count) override;
    bool writeFloatVectorArray(const float* values, uint32_t count) override;
    bool readFloatVectorArray(float* values, uint32_t count) override;
    bool writeChannelName(const awWideString& name) override;
    bool findChannel(const awWideString& name) override;
    bool readChannelName(awWideString& name) override;
    bool reopen() override;
    awWideString extension() const override;

    // A 4-byte big-endian integer chunk under any tag ("SIZE", "INT3"), a "BOOL" chunk, a group of any type, a
    // text chunk under any tag, and whether the next chunk is a group that can be entered.
    bool writeInt(uint32_t tag, int32_t value);
    bool readInt(uint32_t tag, int32_t& value);
    bool writeBool(bool value);
    bool readBool(bool& value);
    bool beginGroup(uint32_t type);
    bool writeText(uint32_t tag, const awWideString& text);
    bool canEnterGroup();

    const awWideString& format() const { return fFormat; }
    const awWideString& fileName() const { return fFileName; }
    // The data type (2 to 6) of the array chunk after the "SIZE" read last, 0 when there is none.
    int pendingDataType() const;
    // 4 or 8 once the file class is chosen, else 0.
    int width() const;
    // Why the file's bytes were refused since it was opened: the chunk, its byte and the reason ("chunk FVCA at
    // byte 120: 24 bytes, not the 36 of 3 elements"); empty when nothing was.
    const std::string& lastError() const;
    void clearError();

    struct Impl;

private:
    std::unique_ptr<Impl> fImpl;
    awWideString fFileName;
    awWideString fFormat;
};

} // namespace Tessarine::fbx
