#pragma once
// A console reporter that also prints, once every benchmark has run, the ratio of each benchmark to
// the anchor it is judged against, measured in the same run: "ratio <name> / <anchor> = x (goal)".
// Each side is the median, over repetitions, of the time per iteration (wall or CPU, as asked).
// Use BENCH_RATIOS_MAIN({...}) in place of BENCHMARK_MAIN().
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace folia::bench {

struct Ratio {
    std::string name;    // the benchmark measured
    std::string anchor;  // the benchmark it is compared with
    bool cpu = false;    // CPU time instead of wall time
    std::string goal;    // what the ratio should be, printed beside it
    // When set, a user counter (such as "heapMB") compared by difference instead of the times:
    // "growth <name> - <anchor> <counter> = x (goal)".
    std::string counter = "";
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) errored_ = true;
            if (run.error_occurred || run.iterations == 0) continue;
            // The name without its arguments ("/iterations:3", "/repeats:5", ...).
            const std::string name = run.run_name.function_name;
            for (const auto& [key, value] : run.counters)
                if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median")
                    counters_[name + "\n" + key] = value.value;
            if (run.run_type == Run::RT_Aggregate) {
                // With only the aggregates reported, the median stands for the repetitions.
                if (run.aggregate_name != "median") continue;
                medianWall_[name] = run.GetAdjustedRealTime() / unitsPerSecond(run.time_unit);
                medianCpu_[name] = run.GetAdjustedCPUTime() / unitsPerSecond(run.time_unit);
                continue;
            }
            wall_[name].push_back(run.real_accumulated_time / double(run.iterations));
            cpu_[name].push_back(run.cpu_accumulated_time / double(run.iterations));
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& r : ratios_) {
            if (!r.counter.empty()) {
                auto a = counters_.find(r.name + "\n" + r.counter),
                     b = counters_.find(r.anchor + "\n" + r.counter);
                if (a == counters_.end() || b == counters_.end()) {
                    std::printf("growth %s - %s %s: not measured\n", r.name.c_str(), r.anchor.c_str(),
                                r.counter.c_str());
                    continue;
                }
                std::printf("growth %s - %s %s = %.3g (%.3g, anchor %.3g; goal %s)\n", r.name.c_str(),
                            r.anchor.c_str(), r.counter.c_str(), a->second - b->second, a->second, b->second,
                            r.goal.c_str());
                continue;
            }
            auto& times = r.cpu ? cpu_ : wall_;
            auto& medians = r.cpu ? medianCpu_ : medianWall_;
            auto pick = [&](const std::string& name) {
                auto it = medians.find(name);
                return it != medians.end() ? it->second : median(times, name);
            };
            const double a = pick(r.name), b = pick(r.anchor);
            if (a <= 0 || b <= 0) {
                std::printf("ratio %s / %s: not measured\n", r.name.c_str(), r.anchor.c_str());
                continue;
            }
            std::printf("ratio %s / %s = %.3g (%s %s, anchor %s; goal %s)\n", r.name.c_str(),
                        r.anchor.c_str(), a / b, r.cpu ? "cpu" : "wall", format(a).c_str(), format(b).c_str(),
                        r.goal.c_str());
        }
        std::fflush(stdout);
    }

private:
    static double median(std::map<std::string, std::vector<double>>& times, const std::string& name) {
        auto it = times.find(name);
        if (it == times.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    static double unitsPerSecond(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond:
                return 1e9;
            case benchmark::kMicrosecond:
                return 1e6;
            case benchmark::kMillisecond:
                return 1e3;
            default:
                return 1;
        }
    }
    static std::string format(double seconds) {
        char out[32];
        if (seconds >= 1e-3)
            std::snprintf(out, sizeof out, "%.3g ms", seconds * 1e3);
        else
            std::snprintf(out, sizeof out, "%.3g us", seconds * 1e6);
        return out;
    }

public:
    // Whether a benchmark stopped with an error: what it measured did not run as it should.
    bool errored() const { return errored_; }

private:
    std::vector<Ratio> ratios_;
    bool errored_ = false;
    std::map<std::string, std::vector<double>> wall_, cpu_;
    std::map<std::string, double> medianWall_, medianCpu_;
    std::map<std::string, double> counters_;  // "name\ncounter"
};

// Whether a command line (program name first) sets a flag, as "--flag" or "--flag=value".
inline bool flagGiven(const std::vector<char*>& args, std::string_view flag) {
    return std::any_of(args.begin() + (args.empty() ? 0 : 1), args.end(), [&](const char* arg) {
        const std::string_view a(arg);
        return a.substr(0, flag.size()) == flag && (a.size() == flag.size() || a[flag.size()] == '=');
    });
}

// Unless the command line sets them, each benchmark runs five times with its repetitions shuffled
// among the other benchmarks' ones, and only the aggregates are printed: a machine whose load drifts
// during the run then moves a benchmark and its anchor alike, and the ratio compares their medians.
inline std::vector<char*> withDefaultRepetitions(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](std::string_view flag) { return flagGiven(args, flag); };
    if (!given("--benchmark_repetitions")) args.push_back(repetitions);
    if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleaving);
    if (!given("--benchmark_report_aggregates_only") && !given("--benchmark_display_aggregates_only"))
        args.push_back(aggregates);
    args.push_back(nullptr);
    return args;
}

inline int runWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
    std::vector<char*> args = withDefaultRepetitions(argc, argv);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark whose work failed measured nothing: the run fails, so that the test run says so.
    return reporter.errored() ? 1 : 0;
}

}  // namespace folia::bench

#define BENCH_RATIOS_MAIN(...)                                       \
    int main(int argc, char** argv) {                                \
        return folia::bench::runWithRatios(argc, argv, __VA_ARGS__); \
    }
