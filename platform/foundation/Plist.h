#pragma once
// XML property lists, as the app keeps its host list ("url.plist") and its settings. Reading never
// throws: a text that is not a well-formed property list gives nullopt. Dates are written in whole
// seconds of UTC ("YYYY-MM-DDTHH:MM:SSZ"), so a fraction of a second does not survive a round trip.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/PlistValue.h"

namespace fnd {

class Plist {
public:
    static std::optional<PlistValue> parse(std::string_view text);
    // nullopt when the file is missing, unreadable or not a property list.
    static std::optional<PlistValue> readFile(const std::filesystem::path& file);

    // The whole document: XML declaration, DOCTYPE and the <plist version="1.0"> element.
    static std::string write(const PlistValue& value);
    // Written atomically (temporary file, fsync, rename) with the given mode.
    static bool writeFile(const std::filesystem::path& file, const PlistValue& value, unsigned mode = 0644);

    // "YYYY-MM-DDTHH:MM:SSZ" for seconds since 1970, and back (nullopt for any other text).
    static std::string formatDate(double seconds);
    static std::optional<double> parseDate(std::string_view text);
};

}  // namespace fnd
