#pragma once
// Small pieces the areas share to read requests and write XML replies.
#include <string>
#include <vector>

#include "SampleReply.h"
#include "SampleRequest.h"

namespace sample {

inline constexpr const char* kXmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

void appendProblems(std::vector<std::string>& to, std::vector<std::string> from);
bool allDigits(const std::string& text);
// The first query field of that name, or the empty text.
std::string field(const SampleRequest& request, const char* name);
// A positive page number or size from the query: `fallback` when the field is absent, and a problem
// when it is there but not a positive number.
int positiveField(const SampleRequest& request, const char* name, int fallback,
                  std::vector<std::string>& problems);
// <name>text</name> and  name="value", both escaped.
std::string element(const char* name, const std::string& text);
std::string attribute(const char* name, const std::string& value);
// "yyyy-MM-dd HH:mm:ss" of seconds since 1970, in the server's local time.
std::string dateTimeText(long long seconds);
SampleReply xmlReply(const std::string& body);

}  // namespace sample
