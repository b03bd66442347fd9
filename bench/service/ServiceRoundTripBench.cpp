// One server call against the fixture server on loopback: URL and suffix built, request sent, reply
// cleaned and parsed, delegate called.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

class BookListProbe : public ServiceBase {
public:
    void getList() {
        InitCommonParamsWithURL("bc_storylist.php?type=1&page=1");
        sendPost();
    }
    size_t books = 0;

protected:
    void parseXML(const std::string& text) override {
        const xml::Document doc = xml::Document::parse(text);
        books = 0;
        for (const auto& book : doc.root().children("Book")) books += book.attribute("bid").empty() ? 0 : 1;
    }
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

void BM_ServiceRoundTrip(benchmark::State& state) {
    folia::test::TempHome home;
    fnd::Defaults::resetStandard();
    folia::test::FixtureServer server;
    server.setReply("/reader/bc_storylist.php",
                    folia::test::FixtureReply{200, replyOf(static_cast<int>(state.range(0)))});
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    OperatorConfig config;
    config.enc.multiplier = 47353;
    config.enc.substitute = 918273645;
    OperatorConfig::use(config);
    HostList::writeGroups({host + "_" + host + "_" + host + "_" + host});

    auto delegate = std::make_shared<Done>();
    auto service = std::make_shared<BookListProbe>();
    service->setDelegate(delegate);
    for (auto _ : state) {
        delegate->finished = delegate->failed = false;
        service->getList();
        if (!folia::test::spinUntil([&] { return delegate->finished || delegate->failed; }, 10) ||
            delegate->failed) {
            state.SkipWithError("the request did not finish");
            break;
        }
        benchmark::DoNotOptimize(service->books);
    }
    OperatorConfig::reset();
    fnd::Defaults::resetStandard();
}
BENCHMARK(BM_ServiceRoundTrip)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
