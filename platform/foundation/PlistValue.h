#pragma once
// One value of a property list: a string, integer, real, boolean, date, array or dictionary. A
// dictionary keeps its keys in the order they were first set, so a file written back keeps its layout.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace fnd {

class PlistValue {
public:
    // Seconds since 1970; a distinct type so that a date is not taken for a real.
    struct Date {
        double seconds = 0;
        bool operator==(const Date&) const = default;
    };
    using Array = std::vector<PlistValue>;
    using Dict = std::vector<std::pair<std::string, PlistValue>>;
    enum class Type { String, Integer, Real, Boolean, Date, Array, Dict };

    // A default value is an empty dictionary.
    PlistValue() : value_(Dict{}) {}
    PlistValue(std::string s) : value_(std::move(s)) {}
    PlistValue(const char* s) : value_(std::string(s)) {}
    PlistValue(long long i) : value_(i) {}
    PlistValue(int i) : value_(static_cast<long long>(i)) {}
    PlistValue(double d) : value_(d) {}
    PlistValue(bool b) : value_(b) {}
    PlistValue(Date d) : value_(d) {}
    PlistValue(Array a) : value_(std::move(a)) {}
    PlistValue(Dict d) : value_(std::move(d)) {}
    static PlistValue array() { return PlistValue(Array{}); }
    static PlistValue dict() { return PlistValue(Dict{}); }
    static PlistValue stringArray(const std::vector<std::string>& items);

    Type type() const { return static_cast<Type>(value_.index()); }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    // Each accessor answers nullptr when the value is of another type.
    const std::string* string() const { return std::get_if<std::string>(&value_); }
    const long long* integer() const { return std::get_if<long long>(&value_); }
    const double* real() const { return std::get_if<double>(&value_); }
    const bool* boolean() const { return std::get_if<bool>(&value_); }
    const Date* date() const { return std::get_if<Date>(&value_); }
    const Array* arrayItems() const { return std::get_if<Array>(&value_); }
    Array* arrayItems() { return std::get_if<Array>(&value_); }
    const Dict* dictEntries() const { return std::get_if<Dict>(&value_); }
    Dict* dictEntries() { return std::get_if<Dict>(&value_); }

    // Dictionary access; on a value that is not a dictionary, find answers nullptr and set/erase do nothing.
    const PlistValue* find(const std::string& key) const;
    PlistValue* find(const std::string& key);
    // Replaces the value of an existing key in place, or appends the key.
    void set(const std::string& key, PlistValue value);
    bool erase(const std::string& key);

    // Array access.
    void append(PlistValue value);

    // The strings of an array whose items are all strings; nullopt otherwise.
    std::optional<std::vector<std::string>> strings() const;

    bool operator==(const PlistValue& other) const { return value_ == other.value_; }

private:
    std::variant<std::string, long long, double, bool, Date, Array, Dict> value_;
};

}  // namespace fnd
