// The settings store rewrites its whole file on every write, and a usage counter is written on every
// counted action: these measure that write and the parse at start-up for a store of realistic size.
// The write is set beside the least a durable whole-file rewrite costs (the same bytes, made once, put
// in place with plain system calls: a new file written and synced, renamed over the old, its folder
// synced); the load beside reading the same file's bytes, parsing them with the XML library and putting
// every key with its value's text in a map. The property list's writing is measured alone too, for the share
// of a counter write that is the store's own work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>

#include "bench/Ratios.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"

namespace {

// A home of its own with a settings file of about the app's size: 58 counters and a dozen other keys.
class BenchHome {
public:
    BenchHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "folia-bench-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        dir_ = made ? made : tmpl;
        fnd::Paths::setHome(dir_);
        fnd::Defaults::resetStandard();
        auto& d = fnd::Defaults::standard();
        for (int i = 0; i < 58; ++i) d.setInteger("pv_" + std::to_string(i), i);
        for (const char* key : {"userid", "session", "nickname", "mobile", "email", "token", "FontLevel",
                                "FontSize", "LineHeight", "LightValue", "saveUrl", "isupdate"})
            d.setString(key, "value of " + std::string(key));
        d.setArray("squaredomainsGroup", {"a.example", "b.example", "c.example"});
    }
    ~BenchHome() {
        fnd::Defaults::resetStandard();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path dir_;
};

void BM_DefaultsCounterWrite(benchmark::State& state) {
    BenchHome home;
    auto& d = fnd::Defaults::standard();
    long long n = 0;
    for (auto _ : state) d.setInteger("pv_7", ++n);
}
BENCHMARK(BM_DefaultsCounterWrite);

// Anchor: the settings file's bytes, serialized once, put in place as durably as the store puts them.
void BM_AnchorDurableFileReplace(benchmark::State& state) {
    BenchHome home;
    const std::filesystem::path file = fnd::Defaults::standard().file();
    const std::string bytes = fnd::Plist::write(*fnd::Plist::readFile(file));
    const std::string folder = file.parent_path().string(), temporary = file.string() + ".new";
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0) {
            state.SkipWithError("cannot write the file");
            if (fd >= 0) ::close(fd);
            break;
        }
        ::close(fd);
        ::rename(temporary.c_str(), file.c_str());
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
}
BENCHMARK(BM_AnchorDurableFileReplace);

void BM_DefaultsLoad(benchmark::State& state) {
    BenchHome home;
    for (auto _ : state) {
        fnd::Defaults::resetStandard();
        benchmark::DoNotOptimize(fnd::Defaults::standard().integerForKey("pv_57"));
    }
}
BENCHMARK(BM_DefaultsLoad);

// The text of a property-list value: a scalar's own text, an array's items joined by newlines.
std::string valueText(const pugi::xml_node& value) {
    if (std::string_view(value.name()) != "array") return value.text().get();
    std::string joined;
    for (const pugi::xml_node item : value.children()) {
        if (item.type() != pugi::node_element) continue;
        if (!joined.empty()) joined += '\n';
        joined += item.text().get();
    }
    return joined;
}

// Anchor: the settings file's bytes read with plain system calls, parsed by the XML library with the
// options the store reads it with, and every key with its value's text put in a map.
void BM_AnchorReadAndParseFile(benchmark::State& state) {
    BenchHome home;
    const std::string file = fnd::Defaults::standard().file().string();
    std::string bytes;
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            state.SkipWithError("cannot read the file");
            if (fd >= 0) ::close(fd);
            break;
        }
        bytes.resize(size_t(st.st_size));
        const ssize_t got = ::read(fd, bytes.data(), bytes.size());
        ::close(fd);
        pugi::xml_document doc;
        doc.load_buffer(bytes.data(), size_t(got > 0 ? got : 0), pugi::parse_default | pugi::parse_ws_pcdata,
                        pugi::encoding_utf8);
        std::map<std::string, std::string> values;
        const pugi::xml_node dict = doc.document_element().child("dict");
        for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
            pugi::xml_node value = key.next_sibling();
            while (value && value.type() != pugi::node_element) value = value.next_sibling();
            values.emplace(key.text().get(), valueText(value));
        }
        if (values.size() < 70) state.SkipWithError("the file was not read whole");
        benchmark::DoNotOptimize(values.size());
    }
}
BENCHMARK(BM_AnchorReadAndParseFile);

void BM_PlistWrite(benchmark::State& state) {
    BenchHome home;
    auto value = fnd::Plist::readFile(fnd::Defaults::standard().file());
    for (auto _ : state) benchmark::DoNotOptimize(fnd::Plist::write(*value));
}
BENCHMARK(BM_PlistWrite);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_DefaultsCounterWrite", "BM_AnchorDurableFileReplace", false, "1.5 or less"},
    {"BM_DefaultsLoad", "BM_AnchorReadAndParseFile", true, "2 or less"},
    {"BM_PlistWrite", "BM_DefaultsCounterWrite", true, "for reference: the serializing's share of a write"},
})
