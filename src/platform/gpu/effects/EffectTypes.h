#pragma once
// Plain types of the effect layer: macros and include handlers of the shader
// preprocessor, compile flags, and the descriptions that effects, their
// variables, techniques and passes hand out. Shapes follow the Direct3D 11
// effects framework so that engine code reads like the calls it was written
// against.

#include <cstddef>
#include <cstdint>

namespace Tessarine::Platform::Gpu {

// One macro for the preprocessor; a table of them ends with a null name.
struct ShaderMacro {
    const char* Name = nullptr;
    const char* Definition = nullptr;
};

enum IncludeType : uint32_t { INCLUDE_LOCAL = 0, INCLUDE_SYSTEM = 1 };

// Serves #include to the preprocessor. Open returns 0 (S_OK) with the text
// of the named header, anything else when the header does not exist; every
// successful Open is paired with one Close of the same data.
class EffectInclude {
public:
    virtual int32_t Open(IncludeType type, const char* fileName, const void* parentData, const void** data,
                         uint32_t* bytes) = 0;
    virtual int32_t Close(const void* data) = 0;

protected:
    ~EffectInclude() = default;
};

// Compile flags (the first flags of a compile call) that change the result.
enum ShaderCompileFlag : uint32_t {
    SHADER_COMPILE_PACK_MATRIX_ROW_MAJOR = 1u << 3,
    SHADER_COMPILE_PACK_MATRIX_COLUMN_MAJOR = 1u << 4,
};

// Kinds and types of effect variables.
enum ShaderVariableClass : uint32_t {
    SVC_SCALAR = 0, SVC_VECTOR = 1, SVC_MATRIX_ROWS = 2, SVC_MATRIX_COLUMNS = 3, SVC_OBJECT = 4, SVC_STRUCT = 5,
};

enum ShaderVariableType : uint32_t {
    SVT_VOID = 0, SVT_BOOL = 1, SVT_INT = 2, SVT_FLOAT = 3, SVT_STRING = 4, SVT_TEXTURE = 5, SVT_TEXTURE1D = 6,
    SVT_TEXTURE2D = 7, SVT_TEXTURE3D = 8, SVT_TEXTURECUBE = 9, SVT_SAMPLER = 10, SVT_PIXELSHADER = 15,
    SVT_VERTEXSHADER = 16, SVT_UINT = 19, SVT_RASTERIZER = 25, SVT_DEPTHSTENCIL = 26, SVT_BLEND = 27,
    SVT_BUFFER = 28, SVT_CBUFFER = 29, SVT_TBUFFER = 30, SVT_TEXTURE1DARRAY = 31, SVT_TEXTURE2DARRAY = 32,
    SVT_RENDERTARGETVIEW = 33, SVT_DEPTHSTENCILVIEW = 34, SVT_TEXTURE2DMS = 35, SVT_TEXTURE2DMSARRAY = 36,
    SVT_TEXTURECUBEARRAY = 37, SVT_HULLSHADER = 38, SVT_DOMAINSHADER = 39, SVT_RWTEXTURE1D = 40,
    SVT_RWTEXTURE1DARRAY = 41, SVT_RWTEXTURE2D = 42, SVT_RWTEXTURE2DARRAY = 43, SVT_RWTEXTURE3D = 44,
    SVT_RWBUFFER = 45, SVT_BYTEADDRESS_BUFFER = 46, SVT_RWBYTEADDRESS_BUFFER = 47, SVT_STRUCTURED_BUFFER = 48,
    SVT_RWSTRUCTURED_BUFFER = 49, SVT_APPEND_STRUCTURED_BUFFER = 50, SVT_CONSUME_STRUCTURED_BUFFER = 51,
    SVT_GEOMETRYSHADER = 52, SVT_COMPUTESHADER = 53,
};

struct EffectDesc {
    bool IsChildEffect = false;
    uint32_t ConstantBuffers = 0;
    uint32_t SharedConstantBuffers = 0;
    uint32_t GlobalVariables = 0;
    uint32_t SharedGlobalVariables = 0;
    uint32_t Techniques = 0;
};

struct EffectTechniqueDesc {
    const char* Name = nullptr;
    uint32_t Passes = 0;
    uint32_t Annotations = 0;
};

struct EffectPassDesc {
    const char* Name = nullptr;
    uint32_t Annotations = 0;
    // The vertex inputs of the pass, to create input layouts with: a shader
    // blob that carries the semantics only. Null for passes without a vertex
    // shader.
    const uint8_t* pIAInputSignature = nullptr;
    size_t IAInputSignatureSize = 0;
    uint32_t StencilRef = 0;
    uint32_t SampleMask = 0xFFFFFFFFu;
    float BlendFactor[4] = {0, 0, 0, 0};
};

enum EffectVariableFlag : uint32_t { EFFECT_VARIABLE_ANNOTATION = 0x2, EFFECT_VARIABLE_EXPLICIT_BIND_POINT = 0x4 };

struct EffectVariableDesc {
    const char* Name = nullptr;
    const char* Semantic = nullptr; // null when the variable has none
    uint32_t Flags = 0;
    uint32_t Annotations = 0;
    uint32_t BufferOffset = 0;      // byte offset in its constant buffer
    uint32_t ExplicitBindPoint = 0;
};

struct EffectTypeDesc {
    const char* TypeName = nullptr;
    ShaderVariableClass Class = SVC_SCALAR;
    ShaderVariableType Type = SVT_VOID;
    uint32_t Elements = 0;     // 0 when not an array
    uint32_t Members = 0;
    uint32_t Rows = 0;
    uint32_t Columns = 0;
    uint32_t PackedSize = 0;   // bytes, tightly packed
    uint32_t UnpackedSize = 0; // bytes in the constant buffer
    uint32_t Stride = 0;       // bytes between array elements
};

} // namespace Tessarine::Platform::Gpu
