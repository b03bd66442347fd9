#pragma once
// A status record every service carries; no reply fills it.
#include <string>

class ReturnCode {
public:
    unsigned code = 0;
    std::string title;
    std::string info;
    unsigned total = 0;
    unsigned pagecount = 0;
    unsigned currpage = 0;
};
