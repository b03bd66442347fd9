// One server call against the fixture server on loopback: URL and suffix built, request sent, reply
// cleaned and parsed, delegate called. Beside it, the same exchange with the HTTP library directly: a
// blocking GET of the very URL the service sent, on one handle that keeps its connection, and the
// body parsed as the service parses it. A reply of one book and one of fifty are measured.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "bench/Ratios.h"
#include "foundation/Defaults.h"
#include "foundation/Object.h"
#include "service/HostList.h"
#include "service/OperatorConfig.h"
#include "service/ServiceBase.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"
#include "xml/XmlDocument.h"

namespace {

// The books with an id in a reply, as the probe counts them.
size_t countBooks(const std::string& text) {
    const xml::Document doc = xml::Document::parse(text);
    size_t books = 0;
    for (const auto& book : doc.root().children("Book")) books += book.attribute("bid").empty() ? 0 : 1;
    return books;
}

class BookListProbe : public ServiceBase {
public:
    void getList() {
        InitCommonParamsWithURL("bc_storylist.php?type=1&page=1");
        sendPost();
    }
    size_t books = 0;

protected:
    void parseXML(const std::string& text) override { books = countBooks(text); }
};

class Done : public fnd::Object, public ServiceDelegate {
public:
    void serviceFinished(int) override { finished = true; }
    void serviceFailed(int) override { failed = true; }
    bool finished = false;
    bool failed = false;
};

std::string replyOf(int books) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Books>";
    for (int i = 0; i < books; ++i) {
        body += "<Book bid=\"" + std::to_string(1000 + i) + "\" title=\"斗破苍穹第" + std::to_string(i) +
                "部\" artist=\"作者\" imgurl=\"http://img/" + std::to_string(i) +
                ".jpg\" description=\"简介\"/>";
    }
    return body + "</Books>\n";
}

// The fixture server serving a list of `books` books, with the host list and operator configuration
// pointing at it, for the length of one benchmark.
class ListServer {
public:
    explicit ListServer(int books) {
        fnd::Defaults::resetStandard();
        server_.setReply("/reader/bc_storylist.php", folia::test::FixtureReply{200, replyOf(books)});
        const std::string host = "127.0.0.1:" + std::to_string(server_.port());
        OperatorConfig config;
        config.enc.multiplier = 47353;
        config.enc.substitute = 918273645;
        OperatorConfig::use(config);
        HostList::writeGroups({host + "_" + host + "_" + host + "_" + host});
    }
    ~ListServer() {
        OperatorConfig::reset();
        fnd::Defaults::resetStandard();
    }
    folia::test::FixtureServer& server() { return server_; }

private:
    folia::test::TempHome home_;
    folia::test::FixtureServer server_;
};

// One call of the service, answered; false when it failed or took more than ten seconds.
bool callOnce(BookListProbe& service, Done& delegate) {
    delegate.finished = delegate.failed = false;
    service.getList();
    return folia::test::spinUntil([&] { return delegate.finished || delegate.failed; }, 10) &&
           !delegate.failed;
}

void serviceRoundTrip(benchmark::State& state, int books) {
    ListServer list(books);
    auto delegate = std::make_shared<Done>();
    auto service = std::make_shared<BookListProbe>();
    service->setDelegate(delegate);
    for (auto _ : state) {
        if (!callOnce(*service, *delegate)) {
            state.SkipWithError("the request did not finish");
            break;
        }
        benchmark::DoNotOptimize(service->books);
    }
}
void BM_ServiceRoundTripOneBook(benchmark::State& state) {
    serviceRoundTrip(state, 1);
}
BENCHMARK(BM_ServiceRoundTripOneBook)->Unit(benchmark::kMicrosecond);
void BM_ServiceRoundTrip50Books(benchmark::State& state) {
    serviceRoundTrip(state, 50);
}
BENCHMARK(BM_ServiceRoundTrip50Books)->Unit(benchmark::kMicrosecond);

size_t appendBody(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Anchor: a blocking GET of the URL the service sends, through one HTTP library handle that keeps its
// connection from one request to the next, and the body parsed as the service parses it.
void plainGet(benchmark::State& state, int books) {
    ListServer list(books);
    {
        // The service's own request, once, for its URL.
        auto delegate = std::make_shared<Done>();
        auto service = std::make_shared<BookListProbe>();
        service->setDelegate(delegate);
        if (!callOnce(*service, *delegate)) state.SkipWithError("the service's request did not finish");
    }
    const folia::test::FixtureRequest sent = list.server().lastRequest();
    const std::string url = list.server().url(sent.path + "?" + sent.query);
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    for (auto _ : state) {
        body.clear();
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK ||
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200 ||
            countBooks(body) != size_t(books)) {
            state.SkipWithError("the plain request did not bring the list");
            break;
        }
    }
    curl_easy_cleanup(curl);
}
void BM_AnchorPlainGetOneBook(benchmark::State& state) {
    plainGet(state, 1);
}
BENCHMARK(BM_AnchorPlainGetOneBook)->Unit(benchmark::kMicrosecond);
void BM_AnchorPlainGet50Books(benchmark::State& state) {
    plainGet(state, 50);
}
BENCHMARK(BM_AnchorPlainGet50Books)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_ServiceRoundTripOneBook", "BM_AnchorPlainGetOneBook", false, "2 or less"},
    {"BM_ServiceRoundTrip50Books", "BM_AnchorPlainGet50Books", false, "2 or less"},
})
