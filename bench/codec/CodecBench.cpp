// What every server reply goes through: UTF-8 cleaning and XML parsing of a reply of about 50 KB.
#include <benchmark/benchmark.h>

#include <string>

#include "codec/Utf8.h"
#include "xml/XmlDocument.h"

namespace {

// A table-of-contents reply: a root with attributes, chapter rows with Chinese titles, and one long
// chapter text, about 50 KB in all.
std::string makeReply() {
    std::string xml = "\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root bookId=\"1024\" total=\"400\">\n";
    const std::string title = "第一百二十三章 春眠不觉晓，处处闻啼鸟";
    for (int i = 1; xml.size() < 30 * 1024; ++i) {
        xml += "  <Chapter id=\"" + std::to_string(i) + "\" title=\"" + title + "\" vip=\"0\"/>\n";
    }
    xml += "  <ChapterContent><![CDATA[";
    const std::string poem = "夜来风雨声，花落知多少。<br/>";
    while (xml.size() < 50 * 1024) xml += poem;
    xml += "]]></ChapterContent>\n</root>\n";
    return xml;
}

const std::string& reply() {
    static const std::string text = makeReply();
    return text;
}

// The same reply with a stray byte every kilobyte, as a misbehaving server sends it.
const std::string& damagedReply() {
    static const std::string text = [] {
        std::string t = reply();
        for (size_t i = 512; i < t.size(); i += 1024) t[i] = '\xFF';
        return t;
    }();
    return text;
}

void BM_CleanUtf8(benchmark::State& state) {
    const std::string& text = state.range(0) == 0 ? reply() : damagedReply();
    for (auto _ : state) benchmark::DoNotOptimize(codec::cleanUTF8(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CleanUtf8)->Arg(0)->Arg(1)->ArgNames({"damaged"});

void BM_ParseXml(benchmark::State& state) {
    const std::string text = codec::cleanUTF8(reply()).text;
    for (auto _ : state) {
        const xml::Element root = xml::Document::parse(text).root();
        size_t n = 0;
        for (const xml::Element& c : root.children("Chapter")) n += c.attribute("title").size();
        n += root.child("ChapterContent").text().size();
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseXml);

void BM_Utf16(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) benchmark::DoNotOptimize(codec::utf16(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf16);

}  // namespace

BENCHMARK_MAIN();
