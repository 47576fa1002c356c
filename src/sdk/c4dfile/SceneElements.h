#pragma once

// The element classes the type factories create: objects with their class
// data and materials. They carry the common element records and the type
// rules; the records of their own classes are added by their own parts of
// the library.

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/CameraObjectData.h"
#include "sdk/c4dfile/Element.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class PointObject : public BaseObject
{
public:
    PointObject() : BaseObject(5156) {}
    explicit PointObject(int32_t type) : BaseObject(type) {}
    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == 5156 || type == m_type; }
    int32_t GetType() const override { return 5156; }
    int32_t GetStoredType() const override { return 5156; }
};

class PolygonObject : public PointObject
{
public:
    PolygonObject() : PointObject(5100) {}
    bool IsInstanceOf(int32_t type) const override
    {
        return type == 0 || type == 5100 || type == 5156 || type == m_type;
    }
    int32_t GetType() const override { return 5100; }
    int32_t GetStoredType() const override { return 1001091; }
};

class SplineObject : public PointObject
{
public:
    SplineObject() : PointObject(5101) {}
    bool IsInstanceOf(int32_t type) const override
    {
        return type == 0 || type == 5101 || type == 5156 || type == m_type;
    }
    int32_t GetType() const override { return 5101; }
    int32_t GetStoredType() const override { return 5101; }
};

// Class data of the object kinds the library knows.
class PointObjectData : public NodeData
{
};
class PolygonObjectData : public PointObjectData
{
};
class LightObjectData : public NodeData
{
};
class JointObjectData : public NodeData
{
};
class SkinObjectData : public NodeData
{
};
class SkyShaderObjectData : public NodeData
{
};
class CloudData : public NodeData
{
};
class CloudGroupData : public NodeData
{
};

// A material; type 5705 is a plug-in material that answers its plug-in id
// as its type and is written as 5705.
class BaseMaterial : public BaseList2D
{
public:
    explicit BaseMaterial(int32_t type = 5705, int32_t pluginId = -1) : BaseList2D(type), m_pluginId(pluginId) {}

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == GetType() || type == m_type; }
    int32_t GetType() const override { return m_type == 5705 ? m_pluginId : m_type; }
    int32_t GetStoredType() const override { return m_type; }
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    // A new material of the same kind through the material factory.
    BaseList2D* Clone(int32_t flags, TransArray* table) override;
    virtual bool Execute() { return true; }

    int32_t GetPluginId() const { return m_pluginId; }
    void SetPluginId(int32_t pluginId) { m_pluginId = pluginId; }

protected:
    int32_t m_pluginId = -1;
};

class Material : public BaseMaterial
{
public:
    Material() : BaseMaterial(5703, -1) {}
};

} // namespace Tessarine::c4dfile
