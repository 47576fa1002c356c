// Query objects, their handle and the process-wide query cache.
#include "sdk/fbx/core/FbxObjectQuery.h"

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectKernel.h"
#include "sdk/fbx/core/FbxTreeMap.h"

#include <new>

namespace Tessarine::fbx {

// ---- Query objects ------------------------------------------------------------

template <typename T, typename... Args>
T* FbxQueryBase::Make(Args... args)
{
    // Storage comes from MemAllocate, so the object has to go back through ReleaseRef, which pairs
    // it with MemRelease; a plain delete would not match. A failed allocation gives null, and the
    // factory turns that into an empty handle.
    void* memory = MemAllocate(sizeof(T));
    if (!memory) return nullptr;
    return ::new (memory) T(args...);
}

FbxQueryBase* FbxQueryBase::Create()
{
    // The local type adds nothing to the base, so the result keeps the base answers: it matches
    // every property.
    struct Plain final : FbxQueryBase {};
    return Make<Plain>();
}

bool FbxQueryBase::Matches(const FbxPropertyRef&) const { return true; }
// The base equals nothing, not even itself, so a derived query has to override this before IsSame
// can report a match.
bool FbxQueryBase::IsEqual(const FbxQueryBase*) const { return false; }

void FbxQueryBase::ReleaseRef()
{
    // The last release destroys in two steps because the memory did not come from new. Destroying
    // an operator or Not query releases its operands in turn, so one call can take down a whole
    // expression. The caller must not touch the query afterwards.
    if (--refCount_ > 0) return;
    this->~FbxQueryBase();
    MemRelease(this);
}

FbxConnectionFilter* FbxQueryBase::Retain()
{
    // The returned filter carries its own reference, which the receiver has to give back.
    AddRef();
    return this;
}

bool FbxQueryBase::Accepts(FbxConnectionEndpoint* endpoint)
{
    if (!endpoint) return false;
    // Connection views know endpoints, while criteria are written against properties, so the
    // endpoint is translated first and then goes through the virtual Matches.
    return Matches(ObjectKernel::PropertyOf(endpoint).ToRef());
}

bool FbxQueryBase::IsSame(FbxConnectionFilter* other)
{
    // The factory hands out one object per criteria, so the views' filters are usually this very query: answer
    // that without the cross cast, which would cost more than the rest of an indexed source read.
    if (other == static_cast<FbxConnectionFilter*>(this)) return IsEqual(this);
    // Comparing kinds first rejects most unlike filters without paying for the dynamic_cast. The
    // cast still guards against a filter that shares the kind number but is not a query.
    if (!other || other->GetKind() != GetKind()) return false;
    const auto* query = dynamic_cast<const FbxQueryBase*>(other);
    return query && IsEqual(query);
}

FbxQueryOperator::FbxQueryOperator(FbxQueryBase* left, Operator op, FbxQueryBase* right)
    : left_(left), right_(right), operator_(op)
{
    // The operator co-owns its operands, so an expression stays usable after the handles it was
    // built from are gone.
    if (left_) left_->AddRef();
    if (right_) right_->AddRef();
}

FbxQueryOperator::~FbxQueryOperator()
{
    if (left_) left_->ReleaseRef();
    if (right_) right_->ReleaseRef();
}

FbxQueryOperator* FbxQueryOperator::Create(FbxQueryBase* left, Operator op, FbxQueryBase* right)
{
    return Make<FbxQueryOperator>(left, op, right);
}

bool FbxQueryOperator::Matches(const FbxPropertyRef& property) const
{
    // A missing operand counts as not matching: And then answers false, and Or depends on the
    // other side alone. The right side is evaluated only when the left has not already settled the
    // result.
    const bool left = left_ && left_->Matches(property);
    if (operator_ == kAnd) return left && right_ && right_->Matches(property);
    return left || (right_ && right_->Matches(property));
}

bool FbxQueryOperator::IsEqual(const FbxQueryBase* other) const
{
    // The kind check is what makes the static_cast below valid.
    if (!other || other->GetKind() != kKind) return false;
    const auto* op = static_cast<const FbxQueryOperator*>(other);
    if (op->operator_ != operator_) return false;
    // Operands are equal when they are the same object, both null, or equal by their own IsEqual,
    // which recurses through nested operators. Sides are compared in place, so And(A, B) does not
    // equal And(B, A).
    const auto same = [](const FbxQueryBase* a, const FbxQueryBase* b) { return a == b || (a && b && a->IsEqual(b)); };
    return same(left_, op->left_) && same(right_, op->right_);
}

FbxQueryNot::FbxQueryNot(FbxQueryBase* operand) : operand_(operand)
{
    if (operand_) operand_->AddRef();
}

FbxQueryNot::~FbxQueryNot()
{
    if (operand_) operand_->ReleaseRef();
}

FbxQueryNot* FbxQueryNot::Create(FbxQueryBase* operand) { return Make<FbxQueryNot>(operand); }

// Without an operand nothing can match, so the negation accepts every property.
bool FbxQueryNot::Matches(const FbxPropertyRef& property) const { return !(operand_ && operand_->Matches(property)); }

bool FbxQueryNot::IsEqual(const FbxQueryBase* other) const
{
    if (!other || other->GetKind() != kKind) return false;
    const FbxQueryBase* theirs = static_cast<const FbxQueryNot*>(other)->operand_;
    return operand_ == theirs || (operand_ && theirs && operand_->IsEqual(theirs));
}

namespace {

// The object owning a root property; null for any other property.
FbxObject* RootOwner(const FbxPropertyRef& property)
{
    // Index 0 is the root property and stands for the object itself. Index 3 of the same table is
    // an ordinary property, so class queries never match it, whatever object owns it.
    if (!property.GetTable() || property.GetIndex() != 0) return nullptr;
    return property.GetTable()->GetOwner();
}

} // namespace

FbxQueryClassId* FbxQueryClassId::Create(const FbxClassHandle& classId) { return Make<FbxQueryClassId>(classId); }

bool FbxQueryClassId::Matches(const FbxPropertyRef& property) const
{
    const FbxObject* owner = RootOwner(property);
    // The class test is delegated to the object's Is; the exact variant below compares the runtime
    // class id for equality instead.
    return owner && owner->Is(classId_);
}

bool FbxQueryClassId::IsEqual(const FbxQueryBase* other) const
{
    return other && other->GetKind() == kKind && static_cast<const FbxQueryClassId*>(other)->classId_ == classId_;
}

FbxQueryExactClassId* FbxQueryExactClassId::Create(const FbxClassHandle& classId)
{
    return Make<FbxQueryExactClassId>(classId);
}

bool FbxQueryExactClassId::Matches(const FbxPropertyRef& property) const
{
    const FbxObject* owner = RootOwner(property);
    return owner && owner->GetRuntimeClassId() == classId_;
}

bool FbxQueryExactClassId::IsEqual(const FbxQueryBase* other) const
{
    return other && other->GetKind() == kKind && static_cast<const FbxQueryExactClassId*>(other)->classId_ == classId_;
}

FbxQueryIsProperty* FbxQueryIsProperty::Create() { return Make<FbxQueryIsProperty>(); }

bool FbxQueryIsProperty::Matches(const FbxPropertyRef& property) const
{
    // The complement of the root test: index 0 of a table gives false, index 3 gives true, and a
    // reference without a table also counts as a property.
    return property.GetTable() == nullptr || property.GetIndex() != 0;
}

bool FbxQueryIsProperty::IsEqual(const FbxQueryBase* other) const { return other != nullptr; }

// ---- Handle -------------------------------------------------------------------

FbxObjectQuery::FbxObjectQuery(const FbxObjectQuery& other) : query_(other.query_)
{
    if (query_) query_->AddRef();
}

FbxObjectQuery& FbxObjectQuery::operator=(const FbxObjectQuery& other)
{
    if (this == &other) return *this;
    FbxQueryBase* old = query_;
    query_ = other.query_;
    // The new reference is taken before the old one is dropped. If this handle held Not(A) and is
    // assigned A, releasing first could destroy A along with the Not query.
    if (query_) query_->AddRef();
    if (old) old->ReleaseRef();
    return *this;
}

FbxObjectQuery::~FbxObjectQuery()
{
    if (query_) query_->ReleaseRef();
}

FbxObjectQuery& FbxObjectQuery::ObjectType(FbxObjectQuery& out, const FbxClassHandle& classId)
{
    if (FbxQueryFactory* factory = FbxQueryFactory::Get()) factory->GetClassIdQuery(out, classId);
    else out = FbxObjectQuery();
    return out;
}

FbxObjectQuery& FbxObjectQuery::ObjectTypeStrict(FbxObjectQuery& out, const FbxClassHandle& classId)
{
    if (FbxQueryFactory* factory = FbxQueryFactory::Get()) factory->GetExactClassIdQuery(out, classId);
    return out;
}

FbxObjectQuery& FbxObjectQuery::IsProperty(FbxObjectQuery& out)
{
    if (FbxQueryFactory* factory = FbxQueryFactory::Get()) factory->GetIsPropertyQuery(out);
    return out;
}

FbxObjectQuery& FbxObjectQuery::And(const FbxObjectQuery& left, FbxObjectQuery& out, const FbxObjectQuery& right)
{
    // The operands are passed as raw pointers and the output is overwritten last, so the output
    // may be the same handle as either operand.
    if (FbxQueryFactory* factory = FbxQueryFactory::Get()) factory->GetAndQuery(out, left.Get(), right.Get());
    return out;
}

FbxObjectQuery& FbxObjectQuery::Or(const FbxObjectQuery& left, FbxObjectQuery& out, const FbxObjectQuery& right)
{
    if (FbxQueryFactory* factory = FbxQueryFactory::Get()) factory->GetOrQuery(out, left.Get(), right.Get());
    return out;
}

FbxObjectQuery& FbxObjectQuery::Not(const FbxObjectQuery& operand, FbxObjectQuery& out)
{
    if (FbxQueryFactory* factory = FbxQueryFactory::Get()) factory->GetNotQuery(out, operand.Get());
    return out;
}

FbxObjectQuery FbxObjectQuery::ObjectType(const FbxClassHandle& classId)
{
    // The value-returning forms start from an empty handle, so a failure reaches the caller as an
    // empty query.
    FbxObjectQuery out;
    ObjectType(out, classId);
    return out;
}

FbxObjectQuery FbxObjectQuery::ObjectTypeStrict(const FbxClassHandle& classId)
{
    FbxObjectQuery out;
    ObjectTypeStrict(out, classId);
    return out;
}

FbxObjectQuery FbxObjectQuery::IsProperty()
{
    FbxObjectQuery out;
    IsProperty(out);
    return out;
}

FbxObjectQuery FbxObjectQuery::And(const FbxObjectQuery& left, const FbxObjectQuery& right)
{
    FbxObjectQuery out;
    And(left, out, right);
    return out;
}

FbxObjectQuery FbxObjectQuery::Or(const FbxObjectQuery& left, const FbxObjectQuery& right)
{
    FbxObjectQuery out;
    Or(left, out, right);
    return out;
}

FbxObjectQuery FbxObjectQuery::Not(const FbxObjectQuery& operand)
{
    FbxObjectQuery out;
    Not(operand, out);
    return out;
}

// ---- Factory ------------------------------------------------------------------

namespace {

FbxQueryFactory* gQueryFactory = nullptr;

// Stores the query in the handle with one more reference (dropping what the
// handle held before).
void Hand(FbxObjectQuery& out, FbxQueryBase* query)
{
    // Referencing before releasing keeps the count above zero when the handle already holds this
    // same query. A null query simply empties the handle.
    if (query) query->AddRef();
    FbxQueryBase* old = out.Get();
    out.Attach(query);
    if (old) old->ReleaseRef();
}

} // namespace

// Maps keyed by pointer value; each holds one reference to every query it
// keeps as a value and, in the operator and Not maps, to every key.
struct FbxQueryFactory::Maps {
    using ClassMap = FbxTreeMap<FbxClassRecord*, FbxQueryBase*>;
    using InnerMap = FbxTreeMap<FbxQueryBase*, FbxQueryBase*>;
    using OuterMap = FbxTreeMap<FbxQueryBase*, InnerMap*>;
    using NotMap = FbxTreeMap<FbxQueryBase*, FbxQueryBase*>;

    ClassMap classIds;
    ClassMap exactClassIds;
    // This criterion has no parameters, so one shared object is enough.
    FbxQueryBase* isProperty = nullptr;
    // Two levels: the outer key is the left operand, the inner key the right one. And and Or have
    // separate maps because the same pair means a different query in each.
    OuterMap ands;
    OuterMap ors;
    NotMap nots;
};

FbxQueryFactory* FbxQueryFactory::Get()
{
    if (gQueryFactory) return gQueryFactory;
    auto* factory = new (std::nothrow) FbxQueryFactory();
    if (!factory) return nullptr;
    factory->maps_ = new (std::nothrow) Maps();
    if (!factory->maps_) {
        delete factory;
        return nullptr;
    }
    // Published only once the maps exist, so the getters can use maps_ unchecked. After a failure
    // the pointer stays null and the next call tries again.
    gQueryFactory = factory;
    return factory;
}

bool FbxQueryFactory::Exists() { return gQueryFactory != nullptr; }

void FbxQueryFactory::DestroyInstance()
{
    if (!gQueryFactory) return;
    // Queries still held by handles outlive the factory through their own references. A later Get
    // starts with empty maps, so equal criteria may then be different objects and IsSame has to
    // compare them by content.
    delete gQueryFactory;
    gQueryFactory = nullptr;
}

FbxQueryFactory::~FbxQueryFactory()
{
    // Null when Get deletes a factory whose maps could not be allocated.
    if (!maps_) return;
    const auto releaseOuter = [](Maps::OuterMap& outer) {
        for (auto& entry : outer) {
            // An inner map is inserted only after its allocation succeeded, so the value is never
            // null here.
            for (auto& inner : *entry.value) {
                inner.value->ReleaseRef();
                inner.key->ReleaseRef();
            }
            delete entry.value;
        }
    };
    releaseOuter(maps_->ands);
    releaseOuter(maps_->ors);
    for (auto& entry : maps_->nots) {
        entry.value->ReleaseRef();
        entry.key->ReleaseRef();
    }
    for (Maps::OuterMap* outer : {&maps_->ors, &maps_->ands}) {
        // Left operands were referenced once per outer entry, not once per pair, so they are
        // released in a separate pass.
        for (auto& entry : *outer) entry.key->ReleaseRef();
    }
    if (maps_->isProperty) maps_->isProperty->ReleaseRef();
    for (Maps::ClassMap* map : {&maps_->exactClassIds, &maps_->classIds}) {
        for (auto& entry : *map) entry.value->ReleaseRef();
    }
    delete maps_;
}

void FbxQueryFactory::GetClassIdQuery(FbxObjectQuery& out, const FbxClassHandle& classId)
{
    Maps::ClassMap& map = maps_->classIds;
    // Repeated requests for one class record get the same object, which lets IsSame succeed on the
    // pointer comparison.
    if (Maps::ClassMap::Node* found = map.Find(classId.GetRecord())) return Hand(out, found->value);
    FbxQueryBase* query = FbxQueryClassId::Create(classId);
    if (!query) return Hand(out, nullptr);
    map.Insert(classId.GetRecord(), query); // the creation reference becomes the map's
    Hand(out, query);
}

void FbxQueryFactory::GetExactClassIdQuery(FbxObjectQuery& out, const FbxClassHandle& classId)
{
    Maps::ClassMap& map = maps_->exactClassIds;
    if (Maps::ClassMap::Node* found = map.Find(classId.GetRecord())) return Hand(out, found->value);
    FbxQueryBase* query = FbxQueryExactClassId::Create(classId);
    if (!query) return Hand(out, nullptr);
    map.Insert(classId.GetRecord(), query);
    Hand(out, query);
}

void FbxQueryFactory::GetIsPropertyQuery(FbxObjectQuery& out)
{
    // If creation fails the field stays null, the handle is emptied and the next request tries
    // again.
    if (!maps_->isProperty) maps_->isProperty = FbxQueryIsProperty::Create();
    Hand(out, maps_->isProperty);
}

void FbxQueryFactory::GetAndQuery(FbxObjectQuery& out, FbxQueryBase* left, FbxQueryBase* right)
{
    GetOperatorQuery(out, left, right, FbxQueryOperator::kAnd);
}

void FbxQueryFactory::GetOrQuery(FbxObjectQuery& out, FbxQueryBase* left, FbxQueryBase* right)
{
    GetOperatorQuery(out, left, right, FbxQueryOperator::kOr);
}

void FbxQueryFactory::GetOperatorQuery(FbxObjectQuery& out, FbxQueryBase* left, FbxQueryBase* right, int32_t op)
{
    // Operands are the handles' query objects; a missing one gives no query.
    if (!left || !right) return Hand(out, nullptr);
    Maps::OuterMap& outer = op == FbxQueryOperator::kAnd ? maps_->ands : maps_->ors;
    Maps::InnerMap* inner = nullptr;
    if (Maps::OuterMap::Node* found = outer.Find(left)) {
        inner = found->value;
        if (Maps::InnerMap::Node* cached = inner->Find(right)) return Hand(out, cached->value);
    }
    // Created before any map changes, so a failure here leaves the cache as it was.
    FbxQueryBase* query = FbxQueryOperator::Create(left, static_cast<FbxQueryOperator::Operator>(op), right);
    if (!query) return Hand(out, nullptr);
    if (!inner) {
        inner = new (std::nothrow) Maps::InnerMap();
        if (!inner) {
            // This is the query's only reference, so it is destroyed and returns the references it
            // took on both operands.
            query->ReleaseRef();
            return Hand(out, nullptr);
        }
        outer.Insert(left, inner);
        // Key references keep an operand's address from being reused by another query while the
        // cache still looks it up. After And(A, B) and And(A, C), A has gained three references:
        // one from each operator and one as the outer key, which is added only with a new inner
        // map.
        left->AddRef();
    }
    inner->Insert(right, query);
    // B likewise gains two per pair: one from the operator and one as the inner key.
    right->AddRef();
    Hand(out, query);
}

void FbxQueryFactory::GetNotQuery(FbxObjectQuery& out, FbxQueryBase* operand)
{
    if (!operand) return Hand(out, nullptr);
    if (Maps::NotMap::Node* found = maps_->nots.Find(operand)) return Hand(out, found->value);
    FbxQueryBase* query = FbxQueryNot::Create(operand);
    if (!query) return Hand(out, nullptr);
    maps_->nots.Insert(operand, query);
    // The operand is now held twice, by the Not query and as the map key; the destructor releases
    // the value first, then the key.
    operand->AddRef();
    Hand(out, query);
}

} // namespace Tessarine::fbx
