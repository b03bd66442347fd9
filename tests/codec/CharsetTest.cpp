/*
 * Checks the two steps that turn a reply's bytes into text: declaredCharset finds the name of the
 * character set in the content type or the XML declaration, and textInCharset converts the body to
 * UTF-8 or gives nothing. Each step has a table of cases and one parameterized test that runs over
 * it, so a new case is only a new row. The steps are tested apart, and the second table passes its
 * set names in directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "codec/Charset.h"

namespace {

// "登录成功" in GB18030 and in UTF-8.
const std::string kGb = "\xB5\xC7\xC2\xBC\xB3\xC9\xB9\xA6";
const std::string kUtf8 = "登录成功";

// An empty charset means that nothing was declared. A name is expected back as it was spelled, so
// GBK and gbk stay different here.
struct DeclaredCase {
    const char* what;
    std::string contentType;
    std::string body;
    std::string charset;
};

// GoogleTest finds this overload by the argument's type and prints the label instead of the bytes
// of the struct.
void PrintTo(const DeclaredCase& c, std::ostream* out) {
    *out << c.what;
}

const DeclaredCase kDeclaredCases[] = {
    {"nothing declared", "text/xml", "<root/>", ""},
    {"header only", "text/xml; charset=GBK", "<root/>", "GBK"},
    {"header quoted, other parameters around it", "text/xml ; a=b;CHARSET=\"gb18030\" ; c=d", "<root/>",
     "gb18030"},
    {"declaration only", "text/xml", "<?xml version=\"1.0\" encoding=\"GB18030\"?><root/>", "GB18030"},
    {"declaration in single quotes after a byte-order mark and a line break", "",
     "\xEF\xBB\xBF\n<?xml version='1.0' encoding = 'gbk' ?><root/>", "gbk"},
    {"the header wins over the declaration", "text/xml; charset=utf-8",
     "<?xml version=\"1.0\" encoding=\"GB18030\"?><root/>", "utf-8"},
    {"a declaration without an encoding", "text/xml", "<?xml version=\"1.0\"?><root encoding=\"GBK\"/>", ""},
    {"encoding text outside the declaration", "text/xml", "<root><?xml encoding=\"GBK\"?></root>", ""},
    {"a declaration cut short", "text/xml", "<?xml version=\"1.0\" encoding=\"GBK", ""},
};

class DeclaredCharsetTest : public ::testing::TestWithParam<DeclaredCase> {};

TEST_P(DeclaredCharsetTest, NamesWhatTheReplyDeclares) {
    const DeclaredCase& c = GetParam();
    EXPECT_EQ(codec::declaredCharset(c.contentType, c.body), c.charset);
}

INSTANTIATE_TEST_SUITE_P(Replies, DeclaredCharsetTest, ::testing::ValuesIn(kDeclaredCases));

// No text means the body was refused, which differs from the empty text an empty body gives.
struct TextCase {
    const char* what;
    std::string body;
    std::string charset;
    std::optional<std::string> text;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.what;
}

// The cuts fall inside the second character: 4 bytes of UTF-8 at three a character, 3 bytes of
// GB18030 at two. E4 B9 A6 fails as GBK because E4 B9 forms a pair and A6 is left without its
// second byte. The four-byte sequence stands for U+20000.
const TextCase kTextCases[] = {
    {"UTF-8 by default", "<a>" + kUtf8 + "</a>", "", "<a>" + kUtf8 + "</a>"},
    {"UTF-8 named in any case", kUtf8, "Utf-8", kUtf8},
    {"GB18030 bytes read as UTF-8", "<a>" + kGb + "</a>", "", std::nullopt},
    {"GB18030 bytes declared UTF-8", "<a>" + kGb + "</a>", "UTF8", std::nullopt},
    {"a UTF-8 reply cut inside a character", kUtf8.substr(0, 4), "", std::nullopt},
    {"GB18030 converted", "<a>" + kGb + "</a>", "GB18030", "<a>" + kUtf8 + "</a>"},
    {"a four-byte GB18030 sequence", "\x95\x32\x82\x36", "gb18030", "\xF0\xA0\x80\x80"},
    {"GBK converted", kGb, "gbk", kUtf8},
    {"GB2312 read as GBK", kGb, "GB2312", kUtf8},
    {"GB18030 cut inside a character", kGb.substr(0, 3), "GB18030", std::nullopt},
    {"a byte no GB18030 sequence starts with", "a\xFF", "GB18030", std::nullopt},
    {"UTF-8 bytes declared GBK that do not read in it", "\xE4\xB9\xA6", "GBK", std::nullopt},
    {"a set the converter does not know", "abc", "no-such-charset", std::nullopt},
    {"a name carrying a converter option", "abc", "GBK//IGNORE", std::nullopt},
    {"empty", "", "", ""},
};

class TextInCharsetTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextInCharsetTest, ReadsOnlyWhatIsValidInTheSet) {
    const TextCase& c = GetParam();
    EXPECT_EQ(codec::textInCharset(c.body, c.charset), c.text);
}

INSTANTIATE_TEST_SUITE_P(Bodies, TextInCharsetTest, ::testing::ValuesIn(kTextCases));

}  // namespace
