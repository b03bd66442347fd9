#pragma once
// What the reply fuzzers share: the text the server-call layer hands on for a reply's bytes, and a
// service made once that reads every input as a reply that arrived is read (checked against the
// service's form, then handed over parsed), as a screen's service reads each later reply.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "codec/Charset.h"

namespace folia::fuzz {

// The bytes as the server-call layer reads a reply sent without a Content-Type header: in the character
// set its XML declaration names (UTF-8 when it names none); nothing when they are not valid in it or
// hold no text, replies the layer fails before any reader sees them.
inline std::optional<std::string> replyText(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> text = codec::textInCharset(body, codec::declaredCharset({}, body));
    if (text && text->empty()) return std::nullopt;
    return text;
}

// A service of the kind, for the fuzzer alone.
template <class Service>
class Feeder : public Service {};

template <class Service>
Feeder<Service>& feed(const std::string& text) {
    static const auto service = std::make_shared<Feeder<Service>>();
    service->readReply(text);
    return *service;
}

}  // namespace folia::fuzz
