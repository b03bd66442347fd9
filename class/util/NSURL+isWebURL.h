#pragma once
// The URL category operation: whether a URL's scheme is one a web load can take.
#include <string_view>

// True when the URL has a scheme equal, ignoring case, to http, https, ftp, ftps, data or file.
bool isWebURL(std::string_view url);
