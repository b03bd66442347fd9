// Reads arbitrary bytes as a reply, the first line its Content-Type header and the rest its body, the way
// the server-call layer reads one: the character set it declares, then its text in that set. Checks what
// the charset reader promises: the name it finds is one the reply holds and the header's wins; the text it
// hands on is valid UTF-8, and for UTF-8 (named or not) it is the body itself exactly when the body is
// valid; the names of GBK read alike; a name carrying a converter option is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "codec/Charset.h"
#include "codec/Utf8.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool validUTF8(std::string_view text) {
    return codec::cleanUTF8(text).droppedBytes == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string_view contentType = input.substr(0, lineEnd);
    const std::string_view body =
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

    const std::string declared = codec::declaredCharset(contentType, body);
    require(declared.empty() || contentType.find(declared) != std::string_view::npos ||
            body.find(declared) != std::string_view::npos);
    const std::string fromHeader = codec::declaredCharset(contentType, {});
    require(fromHeader.empty() || fromHeader == declared);

    const std::optional<std::string> text = codec::textInCharset(body, declared);
    require(!text || validUTF8(*text));

    const std::optional<std::string> unnamed = codec::textInCharset(body, "");
    require(unnamed.has_value() == validUTF8(body));
    require(!unnamed || *unnamed == body);
    require(codec::textInCharset(body, "UTF-8") == unnamed);
    require(codec::textInCharset(body, " utf8\t") == unnamed);

    const std::optional<std::string> gbk = codec::textInCharset(body, "GBK");
    require(!gbk || validUTF8(*gbk));
    require(codec::textInCharset(body, "gb2312") == gbk);
    require(codec::textInCharset(body, "CP936") == gbk);

    require(!codec::textInCharset(body, declared + "//TRANSLIT"));
    require(!codec::textInCharset(body, declared + "//IGNORE"));
    return 0;
}
