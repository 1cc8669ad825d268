#pragma once
// Plays as RFC 4180 CSV (UTF-8, CRLF, a header row): one table of summaries, and one table of a play's seconds.
// Dates are ISO 8601 with the play's offset; numbers use a dot.
#include <string>
#include <string_view>
#include <vector>

#include "app/history/PlayLog.h"

namespace history {

// A field quoted when it holds a comma, a quote, CR or LF (quotes doubled), or leading/trailing spaces.
std::string CsvField(std::string_view text);
std::string CsvSummaries(const std::vector<Play>& plays);
// The summary table's header row and one play's row (its averages read from its seconds), each with its CRLF.
std::string CsvSummaryHeader();
std::string CsvSummaryRow(const Play& play);
std::string CsvSeries(const Play& play);

}  // namespace history
