// quellvanz-check: checks a device library against what velmorix-demo relies
// on, point by point, and says what it saw.
//
// The library's calls run in a child process, so a library that crashes or
// hangs is reported, not suffered; this process only reads what the child
// reports and judges it.
#include <exception>
#include <iostream>

#include "check/findings.h"
#include "check/options.h"
#include "check/platform.h"
#include "check/probe.h"
#include "check/report.h"
#include "check/verdicts.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = check::CommandLineArguments(argc, argv);
    if (const std::optional<int> status = check::RunAsChild(arguments))
        return *status;
    check::PrepareOutput();

    std::string error;
    const std::optional<check::Options> options = check::ParseOptions(arguments, error);
    if (!options) {
        std::cerr << "quellvanz-check: " << error << "\n\n" << check::kUsage;
        return check::kNotLoaded;
    }
    if (options->help) {
        std::cout << check::kUsage;
        return check::kAllPassed;
    }

    std::cerr << "quellvanz-check: " << options->calls << " sensorwert calls, one every " << check::kPollMs
              << " ms (about " << (options->calls * check::kPollMs + 999) / 1000 << " s)";
    if (options->reference != 0)
        std::cerr << ", then the reference search of channel " << options->reference
                  << " (move its axis over the reference mark)";
    std::cerr << "\n";

    try {
        check::Findings findings(options->reference);
        const check::ChildEnd end =
            check::RunIsolated(*options, arguments, [&](const std::string& line) { findings.Take(line); });
        const check::Report report = check::Evaluate(findings, end, *options);
        if (options->json)
            check::PrintJson(report, std::cout);
        else
            check::PrintTable(report, std::cout);
        return report.exitStatus;
    } catch (const std::exception& e) {
        std::cerr << "quellvanz-check: cannot run the check: " << e.what() << "\n";
        return check::kNotLoaded;
    }
}
