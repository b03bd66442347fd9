#pragma once
// Cutting a text at every separator, as the host groups ("a_b_c_d!e_f_g_h"), host names and package
// file names are read.
#include <string>
#include <vector>

class TextSplit {
public:
    TextSplit() = delete;

    // The pieces between separators, empty ones included: "" gives one empty piece, "a_" gives "a", "".
    static std::vector<std::string> at(const std::string& text, char separator);
};
