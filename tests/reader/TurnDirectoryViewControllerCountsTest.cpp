// The table of contents given a chapter total that no catalogue has: the reply is refused as an
// incomplete one and the page shown stays.
#include <gtest/gtest.h>

#include "tests/reader/TurnDirectoryTestFixture.h"
#include "ui/Slider.h"

namespace folia::test {
namespace {

class TurnDirectoryViewControllerCountsTest : public ContentsTest {};

TEST_F(TurnDirectoryViewControllerCountsTest, ATotalBeyondAnyCountIsRefusedAndThePageStays) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c41"));
    ASSERT_EQ(screen_->pageIndex(), 2);
    for (const char* total : {"99999999999999999999", "9223372036854775807", "-40"}) {
        SCOPED_TRACE(total);
        server_.setHandler(kPath, [total](const FixtureRequest&) {
            return FixtureReply{200, std::string("<Chapters GatherId=\"\" Vid=\"0\" TotalCount=\"") + total +
                                         "\" PageIndex=\"3\"><Book ChapterId=\"c81\" "
                                         "BookChapter=\"第81章\"/></Chapters>"};
        });
        const size_t before = server_.requestCount();
        ASSERT_TRUE(driver().tapText("下一页"));
        settle(before);
        EXPECT_TRUE(driver().findByText("获取资源失败"));
        EXPECT_EQ(screen_->pageIndex(), 2);
        EXPECT_EQ(screen_->pageCount(), 3);
        EXPECT_TRUE(label("第41章"));
        EXPECT_FALSE(label("第81章"));
        driver().advance(2);  // the panel fades
    }
}

}  // namespace
}  // namespace folia::test
