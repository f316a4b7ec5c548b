/*
 * Serves the generated MicroMetaApp import: finds the stand, walks components paired with the kind
 * each names, and builds identifiers. Absent or null keys yield nothing, while a non-text
 * "Schema_ID" or "ID" raises the JSON library's type error.
 */
#include "core/runtime/MicroMetaApp.h"

#include <nlohmann/json.hpp>

namespace Merivant {
namespace OVK {
namespace detail {
namespace mma {

bool isObject(const Json& j) { return j.is_object(); }

const Json* standOf(const Json& root, const char* key) {
    const Json* stand = jsonKey(root, key);
    if (!stand || !stand->is_object()) return nullptr;
    // A null "Schema_ID" counts as absent, because jsonKey skips nulls.
    return jsonKey(*stand, "Schema_ID") ? stand : nullptr;
}

std::string kindOf(const Json& item) {
    const std::string schema = item.at("Schema_ID").get<std::string>();
    const size_t dot = schema.rfind('.');
    // For example, "A.B.C" gives "A.B".
    return dot == std::string::npos ? schema : schema.substr(0, dot);
}

void forEachComponent(const Json& root, const char* key, FnRef<void(const Json&, const std::string&)> f) {
    const Json* items = jsonKey(root, key);
    if (!items || !(items->is_array() || items->is_object())) return;
    for (const Json& item : *items) {
        if (!item.is_object() || !item.contains("Schema_ID")) continue;
        f(item, kindOf(item));
    }
}

std::string itemId(const Json& item, const char* prefix) {
    // Not copied: copying a value recurses once per level of its nesting.
    static const Json absent;
    const auto it = item.find("ID");
    // A missing "ID" reads the static null, so it fails with the same type error as a non-text
    // one.
    return std::string(prefix) + (it == item.end() ? absent : *it).get<std::string>();
}

}  // namespace mma
}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
