#include "CliOptions.h"

CliParseResult ParseCliArguments(const std::vector<std::string>&)
{
    CliParseResult result;
    result.error = "not built yet";
    return result;
}

std::string CliUsage() { return {}; }
std::string CliUsageHint() { return {}; }
