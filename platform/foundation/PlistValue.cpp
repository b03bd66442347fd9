/*
 * Carries out the lookups and changes on the array and dictionary forms of a property-list value.
 * Each operation first asks for the container it needs and gives up quietly when the value is of
 * another type. Dictionaries are searched from the front, so the cost grows with the number of
 * keys.
 */
#include "foundation/PlistValue.h"

namespace fnd {

PlistValue PlistValue::stringArray(const std::vector<std::string>& items) {
    Array a;
    a.reserve(items.size());
    for (auto& s : items) a.emplace_back(s);
    return PlistValue(std::move(a));
}

const PlistValue* PlistValue::find(const std::string& key) const {
    auto* d = dictEntries();
    if (!d) return nullptr;
    for (auto& [k, v] : *d)
        if (k == key) return &v;
    return nullptr;
}

PlistValue* PlistValue::find(const std::string& key) {
    // Casting const away is sound here, because this overload is called on an object that is not
    // const.
    return const_cast<PlistValue*>(static_cast<const PlistValue*>(this)->find(key));
}

void PlistValue::set(const std::string& key, PlistValue value) {
    auto* d = dictEntries();
    if (!d) return;
    for (auto& [k, v] : *d) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    d->emplace_back(key, std::move(value));
}

bool PlistValue::erase(const std::string& key) {
    auto* d = dictEntries();
    if (!d) return false;
    for (auto it = d->begin(); it != d->end(); ++it) {
        if (it->first == key) {
            d->erase(it);
            return true;
        }
    }
    return false;
}

void PlistValue::append(PlistValue value) {
    if (auto* a = arrayItems()) a->push_back(std::move(value));
}

std::optional<std::vector<std::string>> PlistValue::strings() const {
    auto* a = arrayItems();
    if (!a) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(a->size());
    for (auto& item : *a) {
        auto* s = item.string();
        // One item of another type refuses the whole array; an empty array gives an empty list.
        if (!s) return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

}  // namespace fnd
