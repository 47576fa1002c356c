// Object transforms: global matrices through parent chains in every rotation
// order, the frozen transform and its setters, and the object parameters.

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace Tessarine::c4dfile;

namespace
{

// Checks object transforms against matrices built from known angles, scales and offsets, mostly by
// distance because the results pass through inverses and trigonometry. Matrices are set on an
// object and read back under several parents and rotation orders, and each change to the frozen
// transform is followed by OtCheckFrozenInvariants, which works out the derived values again from
// the frozen and relative ones. The parameter tests reach the same fields through numeric ids. In
// the table of frozen steps one object carries its state from row to row, so the order of the rows
// matters.
double OtDistance(const GeVector& a, const GeVector& b)
{
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

// The result is the largest difference among all twelve numbers, not a sum, so a tolerance holds
// for each of them alone.
double OtDistance(const GeMatrix& a, const GeMatrix& b)
{
    return std::max({OtDistance(a.off, b.off), OtDistance(a.axis1, b.axis1), OtDistance(a.axis2, b.axis2),
                     OtDistance(a.axis3, b.axis3)});
}

std::string OtText(const GeVector& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Offset, then the rotation of the angles in an order, then a scale per axis.
GeMatrix OtCompose(const GeVector& offset, const GeVector& angles, int32_t order, const GeVector& scale)
{
    // The scale stands on the right and so acts before the rotation: a scale of 2 in x makes the
    // first axis twice as long without changing its direction. The offset is set after the
    // product, which keeps it from being turned or scaled.
    GeMatrix m = MatrixMultiply(HPBToMatrix(angles, order), MatrixScale(scale));
    m.off = offset;
    return m;
}

// The sign tells whether the axes are mirrored, and the offset plays no part. A rotation with
// scale (1.5, -2, 0.7) gives -2.1, while two negative factors cancel out and give a positive
// result.
double OtDeterminant(const GeMatrix& m)
{
    const GeVector& x = m.axis1;
    const GeVector& y = m.axis2;
    const GeVector& z = m.axis3;
    return x.x * (y.y * z.z - y.z * z.y) - x.y * (y.x * z.z - y.z * z.x) + x.z * (y.x * z.y - y.y * z.x);
}

// A sub-id of 0 means the whole value, so no second level is added. 1000, 1001 and 1002 pick x, y
// and z of a vector.
ParameterId OtParam(int32_t id, int32_t sub = 0)
{
    ParameterId p(id);
    if (sub != 0) p.Append(ParameterLevel{sub, 0, 0});
    return p;
}

GeVector OtGetVector(BaseObject& object, int32_t id)
{
    GeValue value;
    // The check does not stop the test, since this function has to return something; after a
    // failure the caller goes on with whatever the empty value answers.
    EXPECT_TRUE(object.GetParameter(OtParam(id), value)) << id;
    return value.GetVector();
}

struct OtParent {
    const char* name;
    GeVector pos, rot, scale;
};

TEST(C4DObjectTransform, GlobalMatrixRoundTripsInEveryOrderUnderScaledAndMirroredParents)
{
    const OtParent parents[] = {
        {"no parent", {}, {}, {1, 1, 1}},
        {"scaled", {4, -1, 2}, {0.4, -0.2, 1.3}, {2.0, 0.5, 3.0}},
        {"mirrored", {-3, 0.5, 1}, {-1.1, 0.7, 0.3}, {-1.5, 1.0, 0.8}},
        {"mirrored twice", {1, 1, 1}, {2.2, 0.1, -0.4}, {1.0, -0.6, -2.0}},
    };
    struct ChildCase {
        GeVector angles, scale;
    } children[] = {
        {{0.3, -0.8, 1.7}, {1.5, 2.0, 0.7}},
        {{-2.1, 0.6, -0.4}, {1.5, -2.0, 0.7}}, // mirrored: one axis flipped
        {{1.0, 1.2, 0.0}, {0.5, 0.5, 0.5}},
    };
    for (const OtParent& p : parents) {
        // All seven orders are tried with four parents and three children, which makes 84
        // combinations, each on newly made objects.
        for (int32_t order = 0; order <= 6; ++order) {
            for (const ChildCase& c : children) {
                // A grandparent with a plain transform above the parent.
                BaseObject grand(5140);
                // The turn and offset of the grandparent make sure that the parent's global matrix
                // is a product of two levels, so using the parent's local matrix by mistake would
                // fail.
                grand.SetRelPos({0.0, 2.0, -1.0});
                grand.SetRelRot({0.5, 0.0, 0.2});
                auto* parent = new BaseObject(5140);
                auto* child = new BaseObject(5140);
                // The name of the row decides whether a parent is built, so renaming that first
                // row would change what it tests.
                const bool hasParent = std::string(p.name) != "no parent";
                if (hasParent) {
                    ASSERT_TRUE(grand.InsertChildLast(parent));
                    parent->SetRelPos(p.pos);
                    parent->SetRelRot(p.rot);
                    parent->SetRelScale(p.scale);
                    ASSERT_TRUE(parent->InsertChildLast(child));
                } else {
                    delete parent;
                    // The child is inserted and taken out again, so this case also checks that
                    // removal clears the link to the parent.
                    ASSERT_TRUE(grand.InsertChildLast(child));
                    child->Remove();
                }
                // Under a parent the child belongs to the tree that grand holds. Once removed it
                // has no owner, and this pointer takes it over; holding it in both cases would
                // delete it twice.
                std::unique_ptr<BaseObject> loose(hasParent ? nullptr : child);
                // The order is set while the rotation is still zero, so there are no angles to
                // convert.
                child->SetRotationOrder(order);
                ASSERT_EQ(child->GetUp(), hasParent ? parent : nullptr);

                const GeMatrix local = OtCompose({0.25, -3.0, 7.5}, c.angles, order, c.scale);
                // The global matrix is made from the wanted local one, so the object must undo the
                // parent's part to arrive back at known values.
                const GeMatrix global = MatrixMultiply(child->GetParentGlobalMatrix(), local);
                child->SetGlobalMatrix(global);
                const std::string where = std::string(p.name) + " order " + std::to_string(order) + " angles " +
                                          OtText(c.angles) + " scale " + OtText(c.scale);
                EXPECT_LT(OtDistance(child->GetGlobalMatrix(), global), 1e-9) << where;
                EXPECT_LT(OtDistance(child->GetLocalMatrix(), local), 1e-9) << where;
                // A mirror is kept on the y axis, so the stored scale is the
                // one the matrix was built from.
                EXPECT_LT(OtDistance(child->GetRelScale(), c.scale), 1e-9) << where;
                // Different angles can describe one and the same rotation, so the matrices are
                // compared and not the angles.
                EXPECT_LT(OtDistance(HPBToMatrix(child->GetRelRot(), order), HPBToMatrix(c.angles, order)), 1e-9)
                    << where;
                // A lost mirror would turn the object inside out, so the sign is checked by
                // itself.
                EXPECT_EQ(OtDeterminant(child->GetGlobalMatrix()) < 0.0, OtDeterminant(global) < 0.0) << where;
            }
        }
    }
}

TEST(C4DObjectTransform, RelativeMatrixEdgeCases)
{
    // A zero scale gives no rotation, whatever the matrix.
    BaseObject flat(5140);
    // What counts is the scale the object has before the call. It is zero here, so the new matrix
    // brings position and scale but its angles of 0.5 are dropped.
    flat.SetRelScale({0.0, 0.0, 0.0});
    flat.SetRelMatrix(OtCompose({1, 2, 3}, {0.5, 0.5, 0.5}, 6, {2, 2, 2}));
    EXPECT_TRUE(IsEqual(flat.GetRelRot(), GeVector()));
    EXPECT_TRUE(IsEqual(flat.GetRelScale(), GeVector(2, 2, 2)));
    EXPECT_TRUE(IsEqual(flat.GetRelPos(), GeVector(1, 2, 3)));

    // A negative x scale keeps its mirror on x.
    BaseObject mirrored(5140);
    // A matrix shows that there is a mirror but not on which axis it was set. The object's present
    // scale decides: with -1 in x already there, the result is (-2, 1, 1) and the minus does not
    // move to y.
    mirrored.SetRelScale({-1.0, 1.0, 1.0});
    const GeMatrix m = OtCompose({}, {0.2, 0.3, 0.4}, 6, {-2.0, 1.0, 1.0});
    mirrored.SetRelMatrix(m);
    EXPECT_LT(OtDistance(mirrored.GetRelScale(), {-2.0, 1.0, 1.0}), 1e-12);
    EXPECT_LT(OtDistance(mirrored.GetLocalMatrix(), m), 1e-12);

    // Changing the order keeps the rotation and changes its angles.
    BaseObject turned(5140);
    turned.SetRelRot({0.7, -0.4, 1.9});
    const GeMatrix before = turned.GetLocalMatrix();
    turned.SetRotationOrder(0);
    // The lower limit makes sure the angles were really converted; without it, a call that did
    // nothing would pass the matrix check below.
    EXPECT_GT(OtDistance(turned.GetRelRot(), {0.7, -0.4, 1.9}), 0.1);
    EXPECT_LT(OtDistance(turned.GetLocalMatrix(), before), 1e-12);
    turned.SetRotationOrder(6);
    EXPECT_LT(OtDistance(turned.GetLocalMatrix(), before), 1e-12);
    EXPECT_EQ(turned.GetRotationOrder(), 6);
    // A code without an order of its own would turn the object: refused.
    for (int32_t bad : {7, -1, 1000}) {
        turned.SetRotationOrder(bad);
        EXPECT_EQ(turned.GetRotationOrder(), 6) << bad;
        EXPECT_LT(OtDistance(turned.GetLocalMatrix(), before), 1e-12) << bad;
    }
}

// The derived values after every frozen-transform setter: the absolute
// values from the frozen and relative ones, the flags, and the local matrix
// built from them.
void OtCheckFrozenInvariants(BaseObject& o, const std::string& where)
{
    // One bit stands for each frozen part: 0x2 for position, 0x4 for rotation and 0x8 for scale. A
    // bit must be set exactly when its part differs from the neutral value, so setting a part back
    // to neutral has to clear it.
    const uint32_t flags = o.GetFrozenFlags();
    EXPECT_EQ((flags & 0x2) != 0, !IsEqual(o.GetFrozenPos(), GeVector())) << where;
    EXPECT_EQ((flags & 0x8) != 0, !IsEqual(o.GetFrozenScale(), GeVector(1, 1, 1))) << where;
    EXPECT_EQ((flags & 0x4) != 0, !IsEqual(o.GetFrozenRotMatrix(), GeMatrix())) << where;
    EXPECT_LT(OtDistance(MatrixMultiply(o.GetFrozenRotMatrix(), o.GetFrozenRotInverse()), GeMatrix()), 1e-12) << where;
    const GeMatrix fr = o.GetFrozenRotMatrix();
    // The frozen rotation turns the relative position, but the frozen scale does not stretch it.
    const GeVector turned = MatrixApplyAxes(fr, o.GetRelPos());
    const GeVector fp = o.GetFrozenPos();
    const GeVector fs = o.GetFrozenScale();
    const GeVector rs = o.GetRelScale();
    // With no frozen part the absolute values equal the relative ones, which the steps concerned
    // check for themselves.
    if ((flags & 0xE) != 0) {
        EXPECT_LT(OtDistance(o.GetAbsPos(), {fp.x + turned.x, fp.y + turned.y, fp.z + turned.z}), 1e-12) << where;
        // A component whose frozen scale is 0 keeps the absolute scale given.
        const GeVector as = o.GetAbsScale();
        // With a frozen scale of (2, 0, 1) and a given absolute scale of (2, 2, 2), the relative
        // scale is (1, 0, 2). The products are 2 and 2 for x and z, but 0 for y, where the given 2
        // must stay; y is therefore compared with itself.
        const GeVector product(fs.x == 0 ? as.x : fs.x * rs.x, fs.y == 0 ? as.y : fs.y * rs.y,
                               fs.z == 0 ? as.z : fs.z * rs.z);
        EXPECT_LT(OtDistance(as, product), 1e-12) << where;
    }
    // The relative rotation acts first and the frozen one after it. Swapping the factors gives
    // another rotation as soon as the two turn about different axes.
    const GeMatrix rotation = MatrixMultiply(fr, HPBToMatrix(o.GetRelRot(), o.GetRotationOrder()));
    EXPECT_LT(OtDistance(HPBToMatrix(o.GetAbsRot(), o.GetRotationOrder()), rotation), 1e-9) << where;
    GeMatrix expected = MatrixMultiply(rotation, MatrixScale(o.GetAbsScale()));
    expected.off = o.GetAbsPos();
    EXPECT_LT(OtDistance(o.GetLocalMatrix(), expected), 1e-9) << where;
}

TEST(C4DObjectTransform, FrozenTransformSetters)
{
    struct Step {
        const char* name;
        std::function<void(BaseObject&)> act;
        uint32_t flags;
        // An extra check for values that the shared one does not pin down, called with the step's
        // name for the messages.
        std::function<void(BaseObject&, const std::string&)> check;
    };
    auto none = [](BaseObject&, const std::string&) {};
    // Each row starts from what the rows before it left behind. A row that is added, moved or
    // dropped changes the expected flags and numbers of those after it.
    const Step steps[] = {
        {"relative values", [](BaseObject& o) { o.SetRelPos({1, 2, 3}); o.SetRelRot({0.3, 0.2, 0.1}); o.SetRelScale({2, 1, 0.5}); },
         0x0,
         [](BaseObject& o, const std::string& w) {
             EXPECT_TRUE(IsEqual(o.GetAbsPos(), o.GetRelPos())) << w;
             EXPECT_TRUE(IsEqual(o.GetAbsRot(), o.GetRelRot())) << w;
         }},
        {"frozen position", [](BaseObject& o) { o.SetFrozenPos({10, 0, -5}); }, 0x2,
         [](BaseObject& o, const std::string& w) { EXPECT_LT(OtDistance(o.GetAbsPos(), {11, 2, -2}), 1e-12) << w; }},
        {"frozen rotation", [](BaseObject& o) { o.SetFrozenRot({0.0, 0.0, 1.5707963267948966}); }, 0x6, none},
        {"frozen scale", [](BaseObject& o) { o.SetFrozenScale({2, 0, 1}); }, 0xE,
         [](BaseObject& o, const std::string& w) { EXPECT_TRUE(IsEqual(o.GetAbsScale(), GeVector(4, 0, 0.5))) << w; }},
        {"absolute scale divides by the frozen scale", [](BaseObject& o) { o.SetAbsScale({2, 2, 2}); }, 0xE,
         [](BaseObject& o, const std::string& w) {
             // Each component is divided by its frozen scale: 2 / 2 = 1 and 2 / 1 = 2. Where the
             // frozen scale is 0 there is no quotient, and the relative scale becomes 0.
             EXPECT_TRUE(IsEqual(o.GetRelScale(), GeVector(1, 0, 2))) << w;
             EXPECT_TRUE(IsEqual(o.GetAbsScale(), GeVector(2, 2, 2))) << w;
         }},
        {"frozen scale back to one", [](BaseObject& o) { o.SetFrozenScale({1, 1, 1}); o.SetRelScale({1, 3, 2}); }, 0x6, none},
        {"absolute position", [](BaseObject& o) { o.SetAbsPos({4, 5, 6}); }, 0x6,
         [](BaseObject& o, const std::string& w) {
             EXPECT_TRUE(IsEqual(o.GetAbsPos(), GeVector(4, 5, 6))) << w;
             // The frozen bank of a quarter turn takes x to -y: the
             // relative position is (4, 5, 6) - (10, 0, -5) turned back.
             EXPECT_LT(OtDistance(o.GetRelPos(), {-5, -6, 11}), 1e-12) << w;
         }},
        {"absolute rotation", [](BaseObject& o) { o.SetAbsRot({0.4, -0.3, 2.0}); }, 0x6,
         [](BaseObject& o, const std::string& w) { EXPECT_TRUE(IsEqual(o.GetAbsRot(), GeVector(0.4, -0.3, 2.0))) << w; }},
        {"relative rotation", [](BaseObject& o) { o.SetRelRot({-0.2, 0.1, 0.6}); }, 0x6, none},
        {"rotation order", [](BaseObject& o) { o.SetRotationOrder(3); }, 0x6, none},
        {"frozen rotation cleared", [](BaseObject& o) { o.SetFrozenRot({0, 0, 0}); }, 0x2,
         [](BaseObject& o, const std::string& w) { EXPECT_TRUE(IsEqual(o.GetFrozenRotInverse(), GeMatrix())) << w; }},
        {"frozen position cleared", [](BaseObject& o) { o.SetFrozenPos({0, 0, 0}); }, 0x0,
         [](BaseObject& o, const std::string& w) {
             EXPECT_TRUE(IsEqual(o.GetAbsPos(), o.GetRelPos())) << w;
             EXPECT_TRUE(IsEqual(o.GetAbsScale(), o.GetRelScale())) << w;
         }},
    };
    // One object goes through all the steps, which also shows that no setter leaves an old derived
    // value behind for the next.
    BaseObject object(5140);
    for (const Step& step : steps) {
        step.act(object);
        EXPECT_EQ(object.GetFrozenFlags(), step.flags) << step.name;
        step.check(object, step.name);
        OtCheckFrozenInvariants(object, step.name);
    }
}

TEST(C4DObjectTransform, LocalMatrixRoundTripsThroughAFrozenTransform)
{
    for (int32_t order = 0; order <= 6; ++order) {
        BaseObject object(5140);
        // The order comes before the frozen angles, so that these are taken in the order being
        // tested and not converted afterwards.
        object.SetRotationOrder(order);
        object.SetFrozenPos({1.0, -2.0, 0.5});
        object.SetFrozenRot({0.3, 0.9, -0.4});
        object.SetFrozenScale({2.0, 0.5, 1.5});
        const GeMatrix local =
            MatrixMultiply(HPBToMatrix(object.GetFrozenRot(), order), OtCompose({3, 1, -1}, {0.6, -0.2, 1.1}, order, {2.0, 1.0, 3.0}));
        // Only matrices the frozen transform can express: frozen rotation,
        // then a rotation, then the combined scale.
        GeMatrix m = MatrixMultiply(local, MatrixScale(object.GetFrozenScale()));
        m.off = local.off;
        object.SetLocalMatrix(m);
        EXPECT_LT(OtDistance(object.GetLocalMatrix(), m), 1e-9) << "order " << order;
        OtCheckFrozenInvariants(object, "order " + std::to_string(order));
    }
}

// Class data that answers a single id, 903, and refuses the others, so a test can see both who is
// asked first and what happens after a refusal. It looks at the first level alone, so a request
// for one component gets the whole vector too.
class OtAnsweringData : public NodeData
{
public:
    bool GetParameter(const ParameterId& id, GeValue& out) override
    {
        if (id.GetLevel(0).id != 903) return false;
        out = GeValue(GeVector(9, 9, 9));
        return true;
    }
};

TEST(C4DObjectTransform, Parameters)
{
    BaseObject object(5140);
    GeValue value;
    ASSERT_TRUE(object.GetParameter(OtParam(906), value));
    EXPECT_EQ(value.GetInt32(), 1) << "906 reads the negated stored setting";
    EXPECT_TRUE(object.SetParameter(OtParam(906), GeValue(int32_t(0))));
    ASSERT_TRUE(object.GetParameter(OtParam(906), value));
    EXPECT_EQ(value.GetInt32(), 0);

    // The display colour answers its usable form every time and keeps what
    // was given.
    EXPECT_TRUE(object.SetParameter(OtParam(908), GeValue(GeVector(2.0, -1.0, 0.5))));
    // Reading twice shows that the first read did not replace the stored colour with the clamped
    // one.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(IsEqual(OtGetVector(object, 908), GeVector(1.0, 0.0, 0.5)));
    EXPECT_TRUE(IsEqual(object.GetDisplayColor(), GeVector(2.0, -1.0, 0.5)));

    // Components: the others keep their values; integers convert.
    EXPECT_TRUE(object.SetParameter(OtParam(903, 1001), GeValue(int32_t(5))));
    EXPECT_TRUE(object.SetParameter(OtParam(905, 1002), GeValue(0.25)));
    EXPECT_TRUE(IsEqual(object.GetRelPos(), GeVector(0, 5, 0)));
    EXPECT_TRUE(IsEqual(object.GetRelScale(), GeVector(1, 1, 0.25)));
    ASSERT_TRUE(object.GetParameter(OtParam(903, 1001), value));
    // The integer 5 was converted when it was set, so the component comes back as a float like the
    // field it belongs to.
    EXPECT_EQ(value.GetType(), ValueFloat);
    EXPECT_EQ(value.GetFloat(), 5.0);
    EXPECT_FALSE(object.GetParameter(OtParam(903, 1003), value)) << "a sub-id that names no component";

    // The rotation order keeps the rotation.
    object.SetRelRot({0.3, 0.4, 0.5});
    const GeMatrix before = object.GetLocalMatrix();
    EXPECT_TRUE(object.SetParameter(OtParam(928), GeValue(int32_t(2))));
    EXPECT_EQ(object.GetRotationOrder(), 2);
    EXPECT_LT(OtDistance(object.GetLocalMatrix(), before), 1e-12);

    // Ids without a field go to the data container.
    EXPECT_TRUE(object.SetParameter(OtParam(915), GeValue(int32_t(77))));
    EXPECT_EQ(object.GetDataContainer().GetInt32(915), 77);

    // Class data answers first.
    BaseObject withData(5140);
    withData.SetNodeData(new OtAnsweringData);
    // The object's own position is still zero, so (9, 9, 9) must come from the class data. For 905
    // that data returns false, and the object answers with its own default scale.
    EXPECT_TRUE(IsEqual(OtGetVector(withData, 903), GeVector(9, 9, 9)));
    EXPECT_TRUE(IsEqual(OtGetVector(withData, 905), GeVector(1, 1, 1)));
}

TEST(C4DObjectTransform, GlobalPositionAndRotationParametersUnderAParent)
{
    BaseObject parent(5140);
    parent.SetRelPos({1, 2, 3});
    parent.SetRelRot({0.5, -0.2, 0.9});
    // An uneven and mirrored scale on a turned parent makes the way back to the child's relative
    // position more than a simple subtraction.
    parent.SetRelScale({2.0, -1.0, 0.5});
    auto* child = new BaseObject(5140);
    ASSERT_TRUE(parent.InsertChildLast(child));
    child->SetRelPos({0.5, 0.5, 0.5});

    EXPECT_TRUE(child->SetParameter(OtParam(910), GeValue(GeVector(7, -8, 9))));
    EXPECT_LT(OtDistance(child->GetGlobalMatrix().off, {7, -8, 9}), 1e-12);
    EXPECT_LT(OtDistance(OtGetVector(*child, 910), {7, -8, 9}), 1e-12);
    // The one component is replaced in global space, taking (7, -8, 9) to (-4, -8, 9). Because the
    // parent is turned, more than one component of the relative position may have to change for
    // that.
    EXPECT_TRUE(child->SetParameter(OtParam(910, 1000), GeValue(-4.0)));
    EXPECT_LT(OtDistance(child->GetGlobalMatrix().off, {-4, -8, 9}), 1e-12);

    // A uniformly scaled parent keeps global rotations expressible.
    parent.SetRelScale({2.0, 2.0, 2.0});
    const GeVector g(0.4, 0.3, -1.0);
    EXPECT_TRUE(child->SetParameter(OtParam(911), GeValue(g)));
    const GeMatrix global = child->GetGlobalMatrix();
    GeMatrix unit = global;
    for (GeVector* axis : {&unit.axis1, &unit.axis2, &unit.axis3}) {
        // The global axes still carry the parent's scale of 2. Dividing each by its length leaves
        // the pure rotation, which can be compared with the matrix of the angles.
        const double length = std::sqrt(axis->x * axis->x + axis->y * axis->y + axis->z * axis->z);
        *axis = GeVector(axis->x / length, axis->y / length, axis->z / length);
    }
    unit.off = GeVector();
    EXPECT_LT(OtDistance(unit, HPBToMatrix(g, 6)), 1e-9);
    // The answer is the same rotation, in the turn nearest the relative
    // rotation.
    EXPECT_LT(OtDistance(HPBToMatrix(OtGetVector(*child, 911), 6), HPBToMatrix(g, 6)), 1e-9);
}

TEST(C4DObjectTransform, ProtectionTagFreezesTheTransform)
{
    BaseObject object(5140);
    object.SetRelPos({1, 1, 1});
    // The position is set before this tag is added, because from here on the object ignores
    // changes to its transform.
    object.GetTags().InsertLast(new BaseList2D(5629));
    ASSERT_TRUE(object.IsProtected());
    const GeMatrix before = object.GetLocalMatrix();
    // The call reports success although nothing changes, so a caller cannot tell from the result
    // that the object is protected.
    EXPECT_TRUE(object.SetParameter(OtParam(903), GeValue(GeVector(5, 5, 5))));
    EXPECT_TRUE(object.SetParameter(OtParam(927), GeValue(GeVector(5, 5, 5))));
    // The direct setters return no result and are ignored in the same way, for the relative,
    // global and frozen values and for the rotation order.
    object.SetGlobalMatrix(OtCompose({3, 3, 3}, {1, 0, 0}, 6, {2, 2, 2}));
    object.SetRelRot({0.5, 0.5, 0.5});
    object.SetFrozenPos({1, 0, 0});
    object.SetRotationOrder(2);
    EXPECT_TRUE(IsEqual(object.GetRelPos(), GeVector(1, 1, 1)));
    EXPECT_EQ(object.GetFrozenFlags(), 0u);
    EXPECT_EQ(object.GetRotationOrder(), 6);
    EXPECT_TRUE(IsEqual(object.GetLocalMatrix(), before));
    // Settings outside the transform still change.
    EXPECT_TRUE(object.SetParameter(OtParam(907), GeValue(int32_t(1))));
    EXPECT_EQ(object.GetDisplayColorMode(), 1);
}

} // namespace
