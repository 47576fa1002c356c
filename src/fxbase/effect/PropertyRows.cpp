#include "fxbase/effect/PropertyRows.h"

#include "core/system/LogMessage.h"

#include <mutex>
#include <unordered_map>

namespace Tessarine::FXBase {

static const char* const kSource = "Effect\\PropertyRows";

namespace {

// The tables of every node that declared rows, by node.
struct KeptTables {
    std::mutex lock;
    std::unordered_map<const Effect*, std::vector<std::unique_ptr<PropertyRowTable>>> byType;
#ifndef NDEBUG
    std::set<const void*> checkedRows;
#endif
};

KeptTables& Kept()
{
    static KeptTables kept;
    return kept;
}

// The type's tables; they live until the type forgets them, which only its
// destructor does, so the pointers outlast the lock.
std::vector<PropertyRowTable*> TablesOf(const Effect& type)
{
    KeptTables& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    std::vector<PropertyRowTable*> tables;
    auto it = kept.byType.find(&type);
    if (it != kept.byType.end())
        for (const std::unique_ptr<PropertyRowTable>& table : it->second) tables.push_back(table.get());
    return tables;
}

} // namespace

size_t ChannelsOfDefault(const char* defaultText)
{
    size_t channels = 1;
    for (const char* c = defaultText; c && *c; ++c) channels += *c == ',';
    return channels;
}

void KeepPropertyRows(Effect& type, std::unique_ptr<PropertyRowTable> table)
{
    if (!table) return;
    KeptTables& kept = Kept();
    bool check = false;
    {
        std::lock_guard<std::mutex> guard(kept.lock);
#ifndef NDEBUG
        check = kept.checkedRows.insert(table->RowsKey()).second;
#endif
    }
    if (check) {
        std::vector<std::string> faults;
        table->CheckRows(faults);
        for (const std::string& fault : faults) TESS_LOG(2, kSource, "rows") << type.GetName() << ": " << fault;
    }
    table->Register(type);
    std::lock_guard<std::mutex> guard(kept.lock);
    kept.byType[&type].push_back(std::move(table));
}

void ApplyPropertyRows(Effect& type, RuntimeNode* target)
{
    for (PropertyRowTable* table : TablesOf(type)) table->Apply(type, target);
}

bool DescribePropertyRows(const Effect& type, PropertyRequest& request)
{
    for (PropertyRowTable* table : TablesOf(type))
        if (table->Describe(request)) return true;
    return false;
}

void CheckPropertyRows(const Effect& type, std::vector<std::string>& faults)
{
    std::set<std::pair<std::string, std::string>> seen;
    for (PropertyRowTable* table : TablesOf(type)) {
        table->Check(type, faults);
        std::vector<std::pair<std::string, std::string>> names;
        table->ListNames(names);
        // Twice within one table is the table's own fault, found above.
        const std::set<std::pair<std::string, std::string>> own(names.begin(), names.end());
        for (const auto& name : own)
            if (seen.count(name)) faults.push_back(name.first + "/" + name.second + ": declared by two tables");
        seen.insert(own.begin(), own.end());
    }
}

void ForgetPropertyRows(const Effect* type)
{
    std::vector<std::unique_ptr<PropertyRowTable>> gone;
    KeptTables& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    auto it = kept.byType.find(type);
    if (it == kept.byType.end()) return;
    gone = std::move(it->second);
    kept.byType.erase(it);
}

} // namespace Tessarine::FXBase
