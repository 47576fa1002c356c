#pragma once
// The importer classes this build constructs, by the class name that the
// importer table's rows give. Each family of importers lists its classes in
// a file of its own; a row whose class no list holds creates nothing (the
// factory logs it and the document keeps a placeholder for the resource).

#include <cstdint>

namespace Tessarine::FXBase {
class ResourceImporter;
}

namespace Tessarine::FwdFX {

struct BuiltImporter {
    const char* m_className;
    FXBase::ResourceImporter* (*m_create)();
};

struct BuiltImporterList {
    const BuiltImporter* m_rows;
    int32_t m_count;
};

template <class T> FXBase::ResourceImporter* CreateImporter()
{
    return new T();
}

template <int32_t N> BuiltImporterList MakeImporterList(const BuiltImporter (&rows)[N])
{
    return {rows, N};
}

// Images, screens, look-up tables and icons (ImageImporterClasses.cpp).
BuiltImporterList GetImageImporterClasses();
// Objects and scenes (ObjectImporterClasses.cpp).
BuiltImporterList GetObjectImporterClasses();
// Videos and movies (VideoImporterClasses.cpp).
BuiltImporterList GetVideoImporterClasses();
// Sensor recordings, training databases, particle and pressure data, light
// profiles (DataImporterClasses.cpp).
BuiltImporterList GetDataImporterClasses();
// Fonts and scripts (TextImporterClasses.cpp).
BuiltImporterList GetTextImporterClasses();
// Shaders, uber shaders and compiled uber shaders (ShaderImporterClasses.cpp).
BuiltImporterList GetShaderImporterClasses();
// Point caches and baked animations (AnimationImporterClasses.cpp).
BuiltImporterList GetAnimationImporterClasses();

// A new importer of the named class (one reference for the caller), or null
// when no list holds the class.
FXBase::ResourceImporter* CreateBuiltImporter(const char* className);

} // namespace Tessarine::FwdFX
