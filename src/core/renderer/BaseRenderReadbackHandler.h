#pragma once
// Reads rendered frames back to the CPU, plain or compressed, for exporters
// and capture nodes. When the source node is of the kind the implementation
// expects, its own render target is read instead of the device's frame.

#include <cstdint>

namespace Tessarine::Core {

class BaseNode;

class BaseRenderReadbackHandler {
public:
    BaseRenderReadbackHandler() = default;
    virtual ~BaseRenderReadbackHandler() = default;
    BaseRenderReadbackHandler(const BaseRenderReadbackHandler&) = delete;
    BaseRenderReadbackHandler& operator=(const BaseRenderReadbackHandler&) = delete;

    virtual bool Create(uint32_t width, uint32_t height, uint32_t type) = 0;
    virtual void Release() = 0;
    virtual bool CopyFrame() = 0;
    virtual bool CopyFrameToStaging(bool flag) = 0;
    virtual bool CopyFrameToBuffers() = 0;
    virtual bool WriteFrame(bool frame, bool flag) = 0;
    virtual bool WriteCompressedFrame(bool frame) = 0;
    virtual bool ReadCompressedFrame(uint32_t& outputSize, bool flag) = 0;
    virtual bool SaveFrame(const char* path, bool flag, int32_t value) = 0;
    virtual const uint8_t* GetFrameData() = 0;
    virtual const uint8_t* GetCompressedData() = 0;
    virtual bool ReservedSave(const char* text, uint32_t a, uint32_t b) = 0;
    virtual bool ReservedCheck(uint32_t a, uint32_t b, uint32_t c) = 0;
    virtual void ReservedHook() = 0;

    BaseNode* m_sourceNode = nullptr;
};

} // namespace Tessarine::Core
