// The text report TALMERK!.TXT: one line per unit of the next load that finds
// its slot's file.
#include <string_view>

#include "viewer_parts.h"

FileHandle reportHandle = kNoFile;

namespace {

constexpr char kReportName[] = "TALMERK!.TXT";

constexpr std::string_view kSideWords[3] = {" MAN", " FOE", " CIV"};

struct ClassText {
  DisplayClass unitClass;
  std::string_view text;
};

// Class 12 has no text: its line ends after the class number.
constexpr ClassText kClassTexts[] = {
    {1, " - dead alien"},    {2, " - live soldier"},  {4, " - live alien"},
    {7, " - dead civilian"}, {8, " - live civilian"}, {9, " - sleeping alien"},
    {14, " - dead soldier"}, {15, " - ?"},
};

void Write(std::string_view text) { WrText(reportHandle, std::span(text.data(), text.size())); }

}  // namespace

void BeginReport() {
  // A report still open from an earlier D was never written to; it is
  // replaced, and its handle given back at once.
  if (reportHandle != kNoFile) Close(reportHandle);
  reportHandle = kNoFile;
  // Where no slot folder is, no load would ever fill it: no empty report is
  // left behind.
  if (!AnySlotFolder()) {
    TellReportStart(kReportName, ReportStart::kNoSaveFolders);
    return;
  }
  reportHandle = Create(kReportName);
  TellReportStart(kReportName, reportHandle != kNoFile ? ReportStart::kBegun : ReportStart::kNotCreated);
}

void WriteReportLine(const UnitRecord& record, DisplayClass unitClass) {
  WrNumber(reportHandle, record.column, 3);
  WrNumber(reportHandle, record.row, 3);
  WrNumber(reportHandle, record.level, 3);
  if (record.side < 3) Write(kSideWords[record.side]);
  Write("(");
  WrNumber(reportHandle, record.status, 3);
  Write(")");
  Write(" -> ");
  WrNumber(reportHandle, unitClass, 3);
  for (const ClassText& entry : kClassTexts)
    if (entry.unitClass == unitClass) Write(entry.text);
  WrLineEnd(reportHandle);
}

void EndReport() {
  if (reportHandle == kNoFile) return;
  Close(reportHandle);
  reportHandle = kNoFile;
}
