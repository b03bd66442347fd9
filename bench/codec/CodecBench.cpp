// What every server reply goes through: the UTF-8 check and XML parsing of a reply of about 50 KB, and
// the conversion of text to the UTF-16 code units that text indices count in. Each is set beside the
// general facility for the same work: iconv re-encoding UTF-8 to UTF-8 while dropping what is not
// UTF-8 (the facility the app was designed to clean replies with), iconv converting to UTF-16, and the
// XML library's own parse of the same text, nothing walked.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <pugixml.hpp>
#include <string>

#include "bench/Ratios.h"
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

void cleanUtf8(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(codec::cleanUTF8(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
void BM_CleanUtf8(benchmark::State& state) {
    cleanUtf8(state, reply());
}
BENCHMARK(BM_CleanUtf8);
void BM_CleanUtf8Damaged(benchmark::State& state) {
    cleanUtf8(state, damagedReply());
}
BENCHMARK(BM_CleanUtf8Damaged);

// The text converted by iconv into a new string of the target encoding, `perByte` bytes of room for
// each byte in; what iconv could not convert is skipped (with //IGNORE in the target's name).
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::string convert(const std::string& text, size_t perByte) {
        std::string out(text.size() * perByte + 4, '\0');
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* to = out.data();
        size_t room = out.size();
        while (inLeft > 0) {
            if (iconv(cd_, &in, &inLeft, &to, &room) != static_cast<size_t>(-1)) break;
            if (inLeft == 0 || room == 0) break;
            // Without //IGNORE honoured, a stray byte stops the conversion: step over it.
            ++in;
            --inLeft;
        }
        out.resize(out.size() - room);
        return out;
    }

private:
    iconv_t cd_;
};

// Anchor: iconv re-encoding the reply from UTF-8 to UTF-8, dropping what is not UTF-8.
void iconvClean(benchmark::State& state, const std::string& text) {
    Iconv cleaner("UTF-8//IGNORE", "UTF-8");
    if (!cleaner.ok() || cleaner.convert(text, 1) != codec::cleanUTF8(text).text)
        state.SkipWithError("iconv does not clean the reply as the app does");
    for (auto _ : state) benchmark::DoNotOptimize(cleaner.convert(text, 1));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
void BM_AnchorIconvClean(benchmark::State& state) {
    iconvClean(state, reply());
}
BENCHMARK(BM_AnchorIconvClean);
void BM_AnchorIconvCleanDamaged(benchmark::State& state) {
    iconvClean(state, damagedReply());
}
BENCHMARK(BM_AnchorIconvCleanDamaged);

// A value read from the reply, kept as a service keeps it in a record of its own.
size_t keep(std::string value) {
    benchmark::DoNotOptimize(value.data());
    return value.size();
}

void BM_ParseXml(benchmark::State& state) {
    const std::string text = codec::cleanUTF8(reply()).text;
    for (auto _ : state) {
        const xml::Element root = xml::Document::parse(text).root();
        size_t n = 0;
        for (const xml::Element& c : root.children("Chapter")) n += keep(c.attribute("title"));
        n += keep(root.child("ChapterContent").text());
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseXml);

// Anchor: the XML library parsing the same text with the same options and reading the same values
// through its own interface, each value taken as a string of its own, as a service keeps it.
void BM_AnchorXmlLibraryParse(benchmark::State& state) {
    const std::string text = codec::cleanUTF8(reply()).text;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                        pugi::encoding_utf8);
        const pugi::xml_node root = doc.document_element();
        size_t n = 0;
        for (const pugi::xml_node c : root.children("Chapter")) n += keep(c.attribute("title").value());
        n += keep(root.child("ChapterContent").text().get());
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AnchorXmlLibraryParse);

void BM_Utf16(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) benchmark::DoNotOptimize(codec::utf16(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf16);

// Anchor: iconv converting the reply to UTF-16 code units.
void BM_AnchorIconvUtf16(benchmark::State& state) {
    const std::string& text = reply();
    Iconv converter("UTF-16LE", "UTF-8");
    if (!converter.ok() || converter.convert(text, 2).size() != 2 * codec::utf16(text).size())
        state.SkipWithError("iconv does not convert the reply as the app does");
    for (auto _ : state) benchmark::DoNotOptimize(converter.convert(text, 2));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AnchorIconvUtf16);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_CleanUtf8", "BM_AnchorIconvClean", true, "1 or less"},
    {"BM_CleanUtf8Damaged", "BM_AnchorIconvCleanDamaged", true, "1 or less"},
    {"BM_ParseXml", "BM_AnchorXmlLibraryParse", true, "1.5 or less"},
    {"BM_Utf16", "BM_AnchorIconvUtf16", true, "1 or less"},
})
