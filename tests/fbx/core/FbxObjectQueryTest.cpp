// Object queries: one cached object per criteria, what each kind matches,
// the connection-filter face, reference counts and the factory's teardown.

#include "sdk/fbx/core/FbxObjectQuery.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxValueType.h"

#include "FbxTestClass.h"

#include <gtest/gtest.h>

using namespace Tessarine::fbx;

namespace {

using QueryShape = FbxTestClass<struct QueryShapeTag>;
using QueryCircle = FbxTestClass<struct QueryCircleTag, QueryShape>;
using QueryOther = FbxTestClass<struct QueryOtherTag>;

// Gives each test a fresh manager with three classes and one object of each: a circle class
// derived from the shape class, and an unrelated one. The derived pair is what separates a type
// query from a strict one. The class ids live in static members of the test classes, so SetUp must
// assign them anew for each manager.
class QueryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        QueryShape::sClassId = manager->RegisterClass("QueryShape", FbxObject::StaticClassId(),
                                                      &FbxObject::AllocateObject<QueryShape>);
        // The shape class has to be registered first, because its new id is passed here as the
        // parent.
        QueryCircle::sClassId =
                manager->RegisterClass("QueryCircle", QueryShape::sClassId, &FbxObject::AllocateObject<QueryCircle>);
        QueryOther::sClassId = manager->RegisterClass("QueryOther", FbxObject::StaticClassId(),
                                                      &FbxObject::AllocateObject<QueryOther>);
        ASSERT_TRUE(QueryShape::sClassId.IsValid() && QueryCircle::sClassId.IsValid());
        shape = manager->CreateObject(QueryShape::sClassId, "shape");
        circle = manager->CreateObject(QueryCircle::sClassId, "circle");
        plain = manager->CreateObject(QueryOther::sClassId, "plain");
        ASSERT_TRUE(shape && circle && plain);
    }

    void TearDown() override
    {
        // Classes go in the reverse order of registration, the derived one before its base, and
        // while the manager that holds them still exists.
        manager->UnregisterClass(QueryOther::sClassId);
        manager->UnregisterClass(QueryCircle::sClassId);
        manager->UnregisterClass(QueryShape::sClassId);
        manager->Destroy();
    }

    // Index 0 of an object's property table is its root property, which stands for the object
    // itself when a query is asked about it.
    static FbxPropertyRef Root(const FbxObject* object) { return FbxPropertyRef(object->RootProperty().GetTable(), 0); }

    FbxManager* manager = nullptr;
    FbxObject* shape = nullptr;
    FbxObject* circle = nullptr;
    FbxObject* plain = nullptr;
};

TEST_F(QueryFixture, SameCriteriaGiveTheSameObject)
{
    const FbxObjectQuery a1 = FbxObjectQuery::ObjectType(QueryShape::sClassId);
    const FbxObjectQuery a2 = FbxObjectQuery::ObjectType(QueryShape::sClassId);
    const FbxObjectQuery strict = FbxObjectQuery::ObjectTypeStrict(QueryShape::sClassId);
    const FbxObjectQuery b = FbxObjectQuery::ObjectType(QueryCircle::sClassId);
    // Two empty handles would also compare equal, so this keeps the pointer checks below
    // meaningful.
    ASSERT_FALSE(a1.IsEmpty());
    EXPECT_EQ(a1.Get(), a2.Get());
    EXPECT_NE(a1.Get(), strict.Get());
    // The temporary handle is gone after this line, but the query behind it stays in the factory's
    // cache, which is why a later request can return the same pointer.
    EXPECT_EQ(strict.Get(), FbxObjectQuery::ObjectTypeStrict(QueryShape::sClassId).Get());
    EXPECT_EQ(FbxObjectQuery::IsProperty().Get(), FbxObjectQuery::IsProperty().Get());

    const FbxObjectQuery ab = FbxObjectQuery::And(a1, b);
    EXPECT_EQ(ab.Get(), FbxObjectQuery::And(a2, b).Get());
    // Operand order is part of the criteria: And(a, b) and And(b, a) match the same properties but
    // are cached as two queries.
    EXPECT_NE(ab.Get(), FbxObjectQuery::And(b, a1).Get());
    EXPECT_NE(ab.Get(), FbxObjectQuery::Or(a1, b).Get());
    EXPECT_EQ(FbxObjectQuery::Or(a1, b).Get(), FbxObjectQuery::Or(a1, b).Get());
    EXPECT_EQ(FbxObjectQuery::Not(a1).Get(), FbxObjectQuery::Not(a2).Get());
    EXPECT_NE(FbxObjectQuery::Not(a1).Get(), FbxObjectQuery::Not(b).Get());

    // The out-parameter builders replace what the handle held.
    FbxObjectQuery out = b;
    // The handle starts out holding the circle query, so the next check shows that the old query
    // was replaced. The returned reference is the argument itself.
    EXPECT_EQ(&FbxObjectQuery::ObjectType(out, QueryShape::sClassId), &out);
    EXPECT_EQ(out.Get(), a1.Get());
    // A composite with an empty operand is not built; the result is an empty handle.
    EXPECT_TRUE(FbxObjectQuery::And(FbxObjectQuery(), a1).IsEmpty());
}

TEST_F(QueryFixture, EachKindMatchesItsProperties)
{
    const FbxObjectQuery shapes = FbxObjectQuery::ObjectType(QueryShape::sClassId);
    const FbxObjectQuery exactShapes = FbxObjectQuery::ObjectTypeStrict(QueryShape::sClassId);
    const FbxObjectQuery objects = FbxObjectQuery::ObjectType(FbxObject::StaticClassId());
    const FbxObjectQuery isProperty = FbxObjectQuery::IsProperty();

    FbxObjectProperty child = FbxObjectProperty::Create(shape, *FbxManager::GetDataTypeFromName("Number"), "Size");
    ASSERT_TRUE(child.IsValid());
    // An index of 0 would make the child look like a root property and turn the expected answers
    // for its row around.
    ASSERT_NE(child.GetIndex(), 0);
    const FbxPropertyRef childRef(child.GetTable(), child.GetIndex());
    // A root property of a table without an owner (a data type's table).
    FbxValueType type = FbxValueType::CreateDefinition("Query Owned By None", 12);
    // Index 0 of a table that belongs to no object: neither a plain property nor something with a
    // class to compare.
    const FbxPropertyRef ownerless(type.GetTable(), 0);

    struct Row {
        const char* what;
        FbxPropertyRef property;
        bool shapes, exact, objects, isProperty;
    };
    // The four flags are the answers of the four queries in the order of the struct. The type
    // queries need a table, index 0 and an owner whose class fits. The property query says yes to
    // everything except index 0 of a real table, so a null table counts as a property even at
    // index 0, and the ownerless root matches none of the four.
    const Row rows[] = {
            {"shape root", Root(shape), true, true, true, false},
            {"circle root", Root(circle), true, false, true, false},
            {"plain root", Root(plain), false, false, true, false},
            {"child of shape", childRef, false, false, false, true},
            {"ownerless root", ownerless, false, false, false, false},
            {"null table, index 5", FbxPropertyRef(nullptr, 5), false, false, false, true},
            {"null table, index 0", FbxPropertyRef(nullptr, 0), false, false, false, true},
            {"table, index 3", FbxPropertyRef(shape->RootProperty().GetTable(), 3), false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(shapes.Matches(row.property), row.shapes);
        EXPECT_EQ(exactShapes.Matches(row.property), row.exact);
        EXPECT_EQ(objects.Matches(row.property), row.objects);
        EXPECT_EQ(isProperty.Matches(row.property), row.isProperty);
    }

    // Composites: shapes that are not exactly shapes; plain objects or properties.
    const FbxObjectQuery derivedOnly = FbxObjectQuery::And(shapes, FbxObjectQuery::Not(exactShapes));
    // The shape passes the first operand but fails the negated one (true and not true). The circle
    // passes both, since it derives from the shape class without being exactly it. The plain
    // object already fails the first.
    EXPECT_FALSE(derivedOnly.Matches(Root(shape)));
    EXPECT_TRUE(derivedOnly.Matches(Root(circle)));
    EXPECT_FALSE(derivedOnly.Matches(Root(plain)));
    const FbxObjectQuery either = FbxObjectQuery::Or(exactShapes, isProperty);
    EXPECT_TRUE(either.Matches(Root(shape)));
    EXPECT_TRUE(either.Matches(childRef));
    // The circle is not exactly a shape, and its root is not a property, so both sides of the Or
    // are false.
    EXPECT_FALSE(either.Matches(Root(circle)));
    // An empty handle matches nothing.
    EXPECT_FALSE(FbxObjectQuery().Matches(Root(shape)));
    // The ownerless reference points into this type's table, so the definition must stay until the
    // last match is done.
    type.DestroyDefinition();
}

TEST_F(QueryFixture, FilterFaceComparesKindsThenCriteria)
{
    const FbxObjectQuery shapes = FbxObjectQuery::ObjectType(QueryShape::sClassId);
    const FbxObjectQuery exactShapes = FbxObjectQuery::ObjectTypeStrict(QueryShape::sClassId);
    FbxConnectionFilter* face = shapes.GetFilter();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetKind(), FbxQueryClassId::kKind);
    EXPECT_EQ(exactShapes.GetFilter()->GetKind(), FbxQueryExactClassId::kKind);
    EXPECT_TRUE(face->IsSame(face));
    // Both queries hold the same class id, but their kinds differ, and that is enough to make them
    // different filters.
    EXPECT_FALSE(face->IsSame(exactShapes.GetFilter()));
    EXPECT_FALSE(face->IsSame(nullptr));

    // Separately built queries of equal criteria are the same filter.
    FbxQueryClassId* separate = FbxQueryClassId::Create(QueryShape::sClassId);
    ASSERT_NE(separate, nullptr);
    EXPECT_TRUE(face->IsSame(separate));
    FbxQueryOperator* op = FbxQueryOperator::Create(shapes.Get(), FbxQueryOperator::kAnd, exactShapes.Get());
    const FbxObjectQuery cached = FbxObjectQuery::And(shapes, exactShapes);
    // Two different operator objects are the same filter when operator and operands agree; the Or
    // below has the same operands and still differs.
    EXPECT_TRUE(op->IsSame(cached.GetFilter()));
    EXPECT_FALSE(op->IsSame(FbxObjectQuery::Or(shapes, exactShapes).GetFilter()));
    const FbxObjectQuery isProperty = FbxObjectQuery::IsProperty();
    FbxQueryIsProperty* another = FbxQueryIsProperty::Create();
    // A property query has no criteria, so the kind alone makes two of them the same.
    EXPECT_TRUE(isProperty.GetFilter()->IsSame(another));
    EXPECT_FALSE(isProperty.GetFilter()->IsSame(face));

    // Retain and Release count references.
    const int32_t count = shapes.Get()->GetRefCount();
    EXPECT_EQ(face->Retain(), face);
    EXPECT_EQ(shapes.Get()->GetRefCount(), count + 1);
    face->Release();
    EXPECT_EQ(shapes.Get()->GetRefCount(), count);
    EXPECT_FALSE(face->Accepts(nullptr));

    // Gives back the references that came with the three direct Create calls; the handles release
    // theirs on their own.
    separate->ReleaseRef();
    op->ReleaseRef();
    another->ReleaseRef();
}

TEST_F(QueryFixture, TablesFilterConnectionsThroughTheQuery)
{
    ASSERT_TRUE(plain->RootProperty().ConnectSrcObject(shape));
    ASSERT_TRUE(plain->RootProperty().ConnectSrcObject(circle));
    FbxObjectProperty child = FbxObjectProperty::Create(circle, *FbxManager::GetDataTypeFromName("Number"), "Radius");
    ASSERT_TRUE(plain->RootProperty().ConnectSrcProperty(child));
    FbxPropertyTable* table = plain->RootProperty().GetTable();
    const FbxObjectQuery shapes = FbxObjectQuery::ObjectType(QueryShape::sClassId);
    const FbxObjectQuery circles = FbxObjectQuery::ObjectTypeStrict(QueryCircle::sClassId);
    const FbxObjectQuery properties = FbxObjectQuery::IsProperty();
    // Three sources are connected: the shape, the circle and the circle's child property. A null
    // filter counts them all, the type query takes the first two, the strict circle query and the
    // property query one each.
    EXPECT_EQ(table->GetSourceCount(0, nullptr), 3);
    EXPECT_EQ(table->GetSourceCount(0, shapes.GetFilter()), 2);
    EXPECT_EQ(table->GetSourceCount(0, circles.GetFilter()), 1);
    // The index counts within the filtered sources: the circle was connected second but is at 0
    // here.
    EXPECT_EQ(table->GetSource(0, circles.GetFilter(), 0), Root(circle));
    EXPECT_EQ(table->GetSourceCount(0, properties.GetFilter()), 1);
    // Asking again with the same criteria reuses the cached view.
    EXPECT_EQ(table->GetSourceCount(0, FbxObjectQuery::ObjectType(QueryShape::sClassId).GetFilter()), 2);
}

TEST_F(QueryFixture, CachedQueriesOutliveHandlesAndHandlesOutliveTheFactory)
{
    // The factory is shared by the whole process and may still hold queries from earlier tests.
    // Dropping it first gives the exact counts below a known start; the next query built makes a
    // new one.
    FbxQueryFactory::DestroyInstance();
    EXPECT_FALSE(FbxQueryFactory::Exists());
    FbxQueryBase* kept = nullptr;
    {
        const FbxObjectQuery shapes = FbxObjectQuery::ObjectType(QueryShape::sClassId);
        EXPECT_TRUE(FbxQueryFactory::Exists());
        kept = shapes.Get();
        EXPECT_EQ(kept->GetRefCount(), 2); // the factory's and this handle's
        const FbxObjectQuery copy = shapes;
        EXPECT_EQ(kept->GetRefCount(), 3);
        // Using the same query for both operands makes the And query hold two references to it,
        // and its cache key two more.
        const FbxObjectQuery combined = FbxObjectQuery::And(shapes, shapes);
        EXPECT_EQ(combined.Get()->GetRefCount(), 2);
    }
    // The factory still holds it (as a value, as keys and through the And query).
    EXPECT_EQ(kept->GetRefCount(), 5);
    // The handle ends with this statement, so the bare pointer stays valid just as long as the
    // factory holds the query.
    FbxQueryBase* strict = FbxObjectQuery::ObjectTypeStrict(QueryCircle::sClassId).Get();
    EXPECT_EQ(strict->GetRefCount(), 1); // only the factory's
    EXPECT_EQ(FbxObjectQuery::ObjectType(QueryShape::sClassId).Get(), kept);

    const FbxObjectQuery held = FbxObjectQuery::ObjectType(QueryCircle::sClassId);
    const FbxObjectQuery heldNot = FbxObjectQuery::Not(held);
    // The two bare pointers above lose their last references here and must not be used afterwards.
    // The queries behind the two handles live on.
    FbxQueryFactory::DestroyInstance();
    EXPECT_FALSE(FbxQueryFactory::Exists());
    EXPECT_EQ(held.Get()->GetRefCount(), 2); // the handle's and the Not query's
    EXPECT_EQ(heldNot.Get()->GetRefCount(), 1);
    // Matching needs nothing from the factory: the Not query still reaches its operand through its
    // own reference.
    EXPECT_TRUE(held.Matches(Root(circle)));
    EXPECT_FALSE(heldNot.Matches(Root(circle)));
    EXPECT_TRUE(heldNot.Matches(Root(shape)));

    // A later build makes a new factory and a new query of equal criteria.
    const FbxObjectQuery again = FbxObjectQuery::ObjectType(QueryCircle::sClassId);
    EXPECT_TRUE(FbxQueryFactory::Exists());
    // The old query came from the destroyed factory, so the two are different objects and are
    // compared by criteria rather than by pointer.
    EXPECT_TRUE(again.GetFilter()->IsSame(held.GetFilter()));
    EXPECT_TRUE(again.Matches(Root(circle)));
}

} // namespace
