/*
 * Tests the online chapter request in two halves: decoding the chapter text, and the exchange with
 * a fixture server that returns prepared replies. The text travels as base64 with its letters
 * rotated by 13, so the helpers here build the same encoding for the replies. A request test sets
 * the reply, creates a service with the recording delegate, fetches, and then inspects the query
 * that was sent or the chapter that was kept. One service is reused across fetches where the point
 * is what carries over from one reply to the next.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/Defaults.h"
#include "reader/ReadOnLineService.h"
#include "service/SingletonState.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "tests/support/SpoiltReply.h"

namespace folia::test {
namespace {

const char* const kPath = "/reader/bc_showchapter.php";

// Each three bytes form a 24-bit number that is read out as four 6-bit indexes. For "ab" the
// number is 0x616200, the indexes are 24, 22 and 8, and the result is "YWI=".
std::string base64Encode(std::string_view bytes) {
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to uint8_t matter for Chinese text, whose bytes are above 127 and would be
        // sign-extended where char is signed.
        const uint32_t g = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += alphabet[g >> shift & 63];
    }
    // What is left is zero, one or two bytes. Zero adds nothing; one gives two characters and
    // "==", two give three characters and "=".
    if (bytes.size() - i == 1) {
        const uint32_t g = static_cast<uint8_t>(bytes[i]) << 16;
        out += std::string{alphabet[g >> 18 & 63], alphabet[g >> 12 & 63]} + "==";
    } else if (bytes.size() - i == 2) {
        const uint32_t g = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += std::string{alphabet[g >> 18 & 63], alphabet[g >> 12 & 63], alphabet[g >> 6 & 63]} + "=";
    }
    return out;
}

// The rotation comes after base64, so the decoder has to undo it first. "ab" becomes "YWI=" and
// then "LJV="; digits, signs and padding stay as they are.
std::string encoded(std::string_view text) {
    return ReadOnLineService::ROT13(base64Encode(text));
}

TEST(ReadOnLineServiceDecodingTest, RotatesLettersOnlyAndBothWays) {
    EXPECT_EQ(ReadOnLineService::ROT13("AZaz09+/=\n"), "NMnm09+/=\n");
    EXPECT_EQ(ReadOnLineService::ROT13("Hello, World"), "Uryyb, Jbeyq");
    EXPECT_EQ(ReadOnLineService::ROT13(ReadOnLineService::ROT13("abcXYZ")), "abcXYZ");
    EXPECT_EQ(ReadOnLineService::ROT13(""), "");
}

TEST(ReadOnLineServiceDecodingTest, DecodesTheRunOfBase64AtTheStart) {
    const std::string text = "床前明月光，疑是地上霜。<br>举头望明月<br/>低头思故乡";
    // 第一行 and 春晓 are 9 and 6 bytes long, so their base64 has no padding and it is the line break
    // or the space that ends the run. In "YWJjZ" the fifth character carries only 6 bits, too few
    // for a byte, and is dropped. The text with a zero byte is given its length of 5, since a
    // plain literal would already stop at the zero.
    const struct {
        const char* name;
        std::string input;
        std::string decoded;
    } cases[] = {
        {"whole chapter", encoded(text), text},
        {"padding ends the run", encoded("ab") + encoded("cd"), "ab"},
        {"a line break ends the run", encoded("第一行") + "\n" + encoded("第二行"), "第一行"},
        {"a space ends the run", encoded("春晓") + " " + encoded("x"), "春晓"},
        {"a last group of two gives one byte", ReadOnLineService::ROT13("YQ"), "a"},
        {"a last group of three gives two bytes", ReadOnLineService::ROT13("YWI"), "ab"},
        {"a single last character is ignored", ReadOnLineService::ROT13("YWJjZ"), "abc"},
        {"a zero byte ends the text", encoded(std::string("ab\0cd", 5)), "ab"},
        {"not UTF-8", encoded("\xe5\xba"), ""},
        {"empty", "", ""},
        {"nothing of the alphabet", "=== \n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadOnLineService::decodeChapterContent(c.input), c.decoded);
    }
    // This function takes base64 that is not rotated. "qQ==" is the single byte 0xa9, which is not
    // valid UTF-8, so there is no result; decodeChapterContent turns such input into an empty
    // string instead.
    EXPECT_FALSE(ReadOnLineService::base64("qQ=="));  // a lone continuation byte
    // Three characters carry 18 bits: the two bytes c2 a9 and two spare bits that are dropped.
    // Missing padding is accepted.
    EXPECT_EQ(ReadOnLineService::base64("wqk"), "\xc2\xa9");
}

// The attributes are placed right after the tag name, so a non-empty value must begin with a
// space. An empty one gives a root without isread.
std::string reply(const std::string& elements, const std::string& rootAttributes = " isread=\"1\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Chapter" + rootAttributes + ">" + elements +
           "</Chapter>";
}

std::string fullReply() {
    return reply(
        "<ChapterZid>12</ChapterZid><ChapterVid>2</ChapterVid><ChapterId>7712</ChapterId>"
        "<Percent>40%</Percent><Author>李白</Author><ChapterName>第十二章 静夜思</ChapterName>"
        "<BookId>77</BookId><BookName>唐诗</BookName><PreChapterId>7711</PreChapterId>"
        "<NextChapterId>7713</NextChapterId><NumChapter>30</NumChapter>"
        "<ImageUrl>http://127.0.0.1/c.jpg</ImageUrl><ChapterContent>" +
        encoded("床前明月光<br>疑是地上霜") + "</ChapterContent>");
}

class ReadOnLineServiceTest : public ::testing::Test {
protected:
    ReadOnLineServiceTest() { env.pointAt(server.port()); }

    // The service must come from make, which sets the delegate that is waited on. Clearing the
    // events first keeps the end of an earlier fetch from satisfying the wait.
    void fetch(ReadOnLineService& service, const std::string& chapterId = "7712") {
        delegate->events.clear();
        service.getContentOfBookidAndChapterIdFromFunc("77", chapterId, "TurnPageViewController");
        ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    }

    std::shared_ptr<ReadOnLineService> make(int from) {
        auto service = ReadOnLineService::initWithFrom(from);
        service->setDelegate(delegate);
        return service;
    }

    // The request's own fields, before the device suffix.
    static Fields ownFields(const FixtureRequest& request) {
        Fields own;
        for (const auto& field : request.queryFields) {
            // The device fields start at soft_id, so the rest is cut off there. If that field
            // stopped being the first of them, the comparisons of own fields would fail.
            if (field.first == "soft_id") break;
            own.push_back(field);
        }
        return own;
    }

    ServiceTestEnv env;
    FixtureServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ReadOnLineServiceTest, TellsTheEntryKindWithTheFirstRequestOnly) {
    server.setReply(kPath, FixtureReply{200, fullReply()});
    auto service = make(3);
    // Another value is put in first, so the check after the fetch shows that the request itself
    // stored the name it was given.
    SingletonState::sharedStateInstance().setError_class("Elsewhere");
    fetch(*service);
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "TurnPageViewController");
    EXPECT_EQ(delegate->events.back(), "finished 0");
    FixtureRequest got = server.lastRequest();
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.path, kPath);
    // The order of the fields is compared too. The first request has PageSize before encrypt and
    // carries fr_read_type; the later one has encrypt first and no entry kind.
    EXPECT_EQ(ownFields(got), (Fields{{"bookId", "77"},
                                      {"chapterid", "7712"},
                                      {"tag", "np"},
                                      {"PageSize", "4000"},
                                      {"encrypt", "1"},
                                      {"fr_read_type", "3"},
                                      {"user_id", "8000000"}}));
    // The entry kind 3 has been used up and reset to -1, which is why the next fetch on this
    // service leaves it out.
    EXPECT_EQ(service->jumpFrom(), -1);

    fetch(*service, "7713");
    got = server.lastRequest();
    EXPECT_EQ(ownFields(got), (Fields{{"bookId", "77"},
                                      {"chapterid", "7713"},
                                      {"tag", "np"},
                                      {"encrypt", "1"},
                                      {"PageSize", "4000"},
                                      {"user_id", "8000000"}}));
    EXPECT_EQ(got.queryFields[ownFields(got).size()].first, "soft_id");
}

TEST_F(ReadOnLineServiceTest, EntryKindZeroIsNeverSent) {
    server.setReply(kPath, FixtureReply{200, fullReply()});
    auto service = make(0);
    // Two fetches are made because the first and the later requests are built differently, and
    // neither may carry the field.
    for (int i = 0; i < 2; ++i) {
        fetch(*service);
        for (const auto& field : server.lastRequest().queryFields) EXPECT_NE(field.first, "fr_read_type");
    }
}

TEST_F(ReadOnLineServiceTest, SendsTheStoredUserIdOrTheGuestFallback) {
    server.setReply(kPath, FixtureReply{200, fullReply()});
    const struct {
        std::optional<std::string> stored;
        std::string sent;
    } cases[] = {{std::nullopt, "8000000"}, {"", ""}, {"8000123", "8000123"}};
    // A missing user id and an empty one differ: with nothing stored the fallback 8000000 is sent,
    // while a stored empty string is sent as it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        if (c.stored) {
            fnd::Defaults::standard().setString("userid", *c.stored);
        } else {
            fnd::Defaults::standard().removeObjectForKey("userid");
        }
        auto service = make(0);
        fetch(*service);
        // user_id is the last of the request's own fields, so it is the one just before the device
        // suffix.
        EXPECT_EQ(ownFields(server.lastRequest()).back(),
                  (std::pair<std::string, std::string>{"user_id", c.sent}));
    }
}

TEST_F(ReadOnLineServiceTest, ReadsTheReplyAndKeepsWhatALaterReplyLacks) {
    auto service = make(0);
    server.setReply(kPath, FixtureReply{200, fullReply()});
    fetch(*service);
    EXPECT_EQ(service->chapter().isread(), "1");
    EXPECT_EQ(service->chapter().ChapterZid(), "12");
    EXPECT_EQ(service->chapter().ChapterVid(), "2");
    EXPECT_EQ(service->chapter().ChapterId(), "7712");
    EXPECT_EQ(service->chapter().Percent(), "40%");
    EXPECT_EQ(service->chapter().Author(), "李白");
    EXPECT_EQ(service->chapter().ChapterName(), "第十二章 静夜思");
    EXPECT_EQ(service->chapter().BookId(), "77");
    EXPECT_EQ(service->chapter().BookName(), "唐诗");
    EXPECT_EQ(service->chapter().PreChapterId(), "7711");
    EXPECT_EQ(service->chapter().NextChapterId(), "7713");
    EXPECT_EQ(service->chapter().NumChapter(), "30");
    EXPECT_EQ(service->chapter().ImageUrl(), "http://127.0.0.1/c.jpg");
    EXPECT_EQ(service->chapter().ChapterContent(), "床前明月光<br>疑是地上霜");

    // The next chapter's reply has no picture, an empty next id and no isread.
    server.setReply(kPath, FixtureReply{200, reply("<ChapterId>7713</ChapterId><NextChapterId/>"
                                                   "<Other><ImageUrl>x</ImageUrl></Other>"
                                                   "<ChapterContent>" +
                                                       encoded("举头望明月") + "</ChapterContent>",
                                                   "")});
    fetch(*service, "7713");
    EXPECT_EQ(service->chapter().isread(), "");
    EXPECT_EQ(service->chapter().ChapterId(), "7713");
    EXPECT_EQ(service->chapter().NextChapterId(), "");
    EXPECT_EQ(service->chapter().ImageUrl(), "http://127.0.0.1/c.jpg");
    EXPECT_EQ(service->chapter().ChapterName(), "第十二章 静夜思");
    EXPECT_EQ(service->chapter().ChapterContent(), "举头望明月");

    // An empty ChapterContent clears the text, while the id, which this reply lacks, stays 7713
    // from the fetch before.
    server.setReply(kPath, FixtureReply{200, reply("<ChapterContent></ChapterContent>")});
    fetch(*service);
    EXPECT_EQ(service->chapter().ChapterContent(), "");
    EXPECT_EQ(service->chapter().ChapterId(), "7713");
}

TEST_F(ReadOnLineServiceTest, AReplyThatIsNoChapterIsAFailureThatChangesNothing) {
    auto service = make(0);
    server.setReply(kPath, FixtureReply{200, fullReply()});
    // A good chapter is loaded first, so that there is something a bad reply could spoil.
    fetch(*service);
    const std::string cut = fullReply().substr(0, fullReply().size() * 2 / 3);
    // The bodies cover text that is not XML, mismatched tags, a reply cut at two thirds, a proxy's
    // error page, and well-formed XML with another root. Several carry a ChapterId of 1, which
    // would show if values were taken over before the whole reply was accepted.
    for (const std::string& body :
         {std::string("Service Unavailable"), std::string("<Chapter><ChapterId>1</Chapter>"), cut,
          std::string(kProxyErrorPage), std::string("<root/>"),
          std::string("<root isread=\"1\"><ChapterId>1</ChapterId></root>")}) {
        SCOPED_TRACE(body);
        server.setReply(kPath, FixtureReply{200, body});
        fetch(*service, "7799");
        EXPECT_EQ(delegate->events.back(), "failed 0");
        EXPECT_EQ(service->chapter().ChapterId(), "7712");
        EXPECT_EQ(service->chapter().ChapterContent(), "床前明月光<br>疑是地上霜");
    }
    // The body is a complete chapter, so here it is the status 500 alone that makes the fetch
    // fail.
    server.setReply(kPath, FixtureReply{500, fullReply()});
    fetch(*service, "7799");
    EXPECT_EQ(delegate->events.back(), "failed 0");
    EXPECT_EQ(service->chapter().ChapterId(), "7712");
}

}  // namespace
}  // namespace folia::test
