#include "RatioReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ratio_report
{
namespace
{
struct Ratio
{
    std::string label, numerator, denominator;
    double target;
};

std::vector<Ratio>& ratios()
{
    static std::vector<Ratio> list;
    return list;
}

class RecordingReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            if (run.error_occurred)
            {
                failed.insert (run.run_name.str());
                continue;
            }
            const double time = run.GetAdjustedRealTime() * multiplier (run.time_unit);
            if (run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = time;
            else if (run.aggregate_name == "median")
                medians[run.run_name.str()] = time;
        }
    }

    /** With --benchmark_repetitions, the median of the repetitions; else the one run. */
    const double* find (const std::string& name) const
    {
        for (const auto* times : { &medians, &seconds })
            if (const auto found = times->find (name); found != times->end())
                return &found->second;
        return nullptr;
    }

    bool hasFailed (const std::string& name) const { return failed.count (name) != 0; }

private:
    std::map<std::string, double> seconds, medians;
    std::set<std::string> failed;

    static double multiplier (benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kNanosecond:
                return 1e-9;
            case benchmark::kMicrosecond:
                return 1e-6;
            case benchmark::kMillisecond:
                return 1e-3;
            case benchmark::kSecond:
                return 1.0;
        }
        return 1.0;
    }
};
} // namespace

void addRatio (std::string label, std::string numerator, std::string denominator, double target)
{
    ratios().push_back ({ std::move (label), std::move (numerator), std::move (denominator), target });
}

int runAndReport (int argc, char** argv)
{
    // The repetitions of the benchmarks run in a shuffled order unless asked otherwise: on a
    // shared machine a slow minute then falls on both sides of a ratio, not on one.
    std::vector<char*> args (argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    const bool chosen = std::any_of (args.begin(), args.end(), [] (const char* arg)
                                     { return std::string (arg).rfind ("--benchmark_enable_random_interleaving", 0) == 0; });
    if (! chosen)
        args.push_back (interleave.data());
    argc = static_cast<int> (args.size());
    args.push_back (nullptr);
    argv = args.data();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    std::printf ("\nRatios (measured in this run; target in brackets)\n");
    bool allMet = true, anyMeasured = false, anyFailed = false;
    for (const auto& r : ratios())
    {
        // A benchmark that failed must not leave its ratio out silently, as a filtered one does.
        if (reporter.hasFailed (r.numerator) || reporter.hasFailed (r.denominator))
        {
            anyFailed = true;
            std::printf ("  %-48s not measured: a benchmark failed\n", r.label.c_str());
            continue;
        }
        const auto* num = reporter.find (r.numerator);
        const auto* den = reporter.find (r.denominator);
        if (num == nullptr || den == nullptr)
            continue;
        const double value = *num / *den;
        const bool met = value <= r.target;
        allMet = allMet && met;
        anyMeasured = true;
        std::printf ("  %-48s %6.3f  (<= %.2f) %s\n", r.label.c_str(), value, r.target, met ? "ok" : "MISSED");
    }
    if (anyFailed)
        std::printf ("some ratios were not measured\n");
    else if (! anyMeasured)
        std::printf ("no ratio measured (a filter left out one side of each)\n");
    else
        std::printf ("%s\n", allMet ? "all targets met" : "some targets missed");
    return anyFailed ? 1 : 0;
}
} // namespace ratio_report

int main (int argc, char** argv)
{
    return ratio_report::runAndReport (argc, argv);
}
