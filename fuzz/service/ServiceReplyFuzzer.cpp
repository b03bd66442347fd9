// Feeds arbitrary bytes, read in their declared character set as the server-call layer reads a reply
// (bytes it would fail are left out), to the reply reader of each service in turn. Services that keep what
// they read (the account, the host list) write into a scratch home of their own, removed when the run ends.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "account/JoinService.h"
#include "account/ReceivePhoneBindService.h"
#include "account/ReceivePwdBackMsgService.h"
#include "book/AuthorService.h"
#include "book/BookListService.h"
#include "book/DetailBookListService.h"
#include "book/DetailService.h"
#include "book/DirectoryService.h"
#include "bookstore/HomeService.h"
#include "bookstore/MainAndChildCategoryService.h"
#include "bookstore/NewSearchResultService.h"
#include "bookstore/NewSearchService.h"
#include "bookstore/RankService.h"
#include "bookstore/RecommendService.h"
#include "bookstore/SearchService.h"
#include "bookstore/SortService.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "fuzz/ReplyFeeding.h"
#include "reader/ReadOnLineService.h"
#include "reader/TurnDirectoryService.h"
#include "service/AdService.h"
#include "service/GetUrlService.h"
#include "shelf/BookMarkService.h"
#include "shelf/CollectionService.h"
#include "shelf/DownLoadDirectoryService.h"
#include "shelf/LookHistoryService.h"
#include "shelf/SubscribeService.h"

using folia::fuzz::feed;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A memory file system where there is one: the settings store syncs every write.
    char scratch[] = "/dev/shm/folia-service-fuzz-XXXXXX";
    char fallback[] = "/tmp/folia-service-fuzz-XXXXXX";
    const char* home = mkdtemp(scratch);
    if (!home) home = mkdtemp(fallback);
    if (!home) abort();
    fnd::Paths::setHome(home);
    fnd::Log::setSink([](fnd::LogLevel, std::string_view) {});
    static const std::string removeAtExit = home;
    atexit([] { fnd::Paths::removeTree(removeAtExit); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto reply = folia::fuzz::replyText(data, size);
    if (!reply) return 0;
    const std::string& text = *reply;
    feed<JoinService>(text);
    feed<ReceivePhoneBindService>(text);
    feed<ReceivePwdBackMsgService>(text);
    feed<ReadOnLineService>(text);
    feed<TurnDirectoryService>(text);
    feed<AdService>(text);
    feed<GetUrlService>(text);
    feed<BookMarkService>(text);
    feed<CollectionService>(text);
    feed<DownLoadDirectoryService>(text);
    feed<LookHistoryService>(text);
    feed<SubscribeService>(text);
    // The cover page's replies.
    feed<DetailService>(text);
    feed<DirectoryService>(text);
    feed<ToVidService>(text);
    feed<AuthorService>(text);
    feed<BookListService>(text);
    feed<DetailBookListService>(text);
    // The bookstore's replies.
    feed<HomeService>(text);
    feed<MainAndChildCategoryService>(text);
    feed<NewSearchResultService>(text);
    feed<NewSearchService>(text);
    feed<RankService>(text);
    feed<RecommendService>(text);
    feed<SearchService>(text);
    feed<SortService>(text);
    return 0;
}
