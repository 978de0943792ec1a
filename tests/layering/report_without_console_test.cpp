// A whole calculation and its report with nothing but the calculation and
// report libraries linked: no console, no curses, no CUPS.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "astro/sexagesimal.h"
#include "files/star_file.h"
#include "predict/event_order.h"
#include "predict/predict_minima.h"
#include "report/printed_report.h"

namespace dravo {
namespace {

TEST(Layering, ShippedListToReportWithoutConsoleOrPrinter) {
  const char* source = std::getenv("DRAVO_SOURCE_DIR");
  const std::string path = std::string(source ? source : "../..") + "/data/DravoLst.csv";
  StarFileResult file = ReadStarFile(path, "DravoLst.csv");
  ASSERT_TRUE(file.ok);
  SearchInputs in;
  in.Year = 2026;
  in.Month = 12;
  in.Day = 22;
  in.TimeZone = 7;
  in.Numdays = 7;
  in.LongitudeDegrees = DmsToDecimal(122.50515);
  in.LatitudeDegrees = DmsToDecimal(53.45289);
  in.MaxSun = -10;
  in.MinStar = 30;
  PredictionResult result = PredictMinima(in, file.table);
  ASSERT_TRUE(result.ok);
  SortEventsByTime(result.table);
  const std::size_t first = FindFirstIndex(result.table, result.window.WindowStart);
  FillLocalTimes(result.table, first, in.TimeZone);
  ReportParameters shown;
  shown.Longitude = 122.50515;
  shown.Latitude = 53.45289;
  shown.TimeZone = 7;
  shown.Numdays = 7;
  shown.MaxSun = -10;
  shown.MinStar = 30;
  shown.FileName = "DravoLst.csv";
  const std::string text = ReportText(ReportData{shown, result.table, first});
  // The first minimum of the README's example night.
  EXPECT_NE(text.find(" 61397.63704  SW Lac      2026 Dec 22   20:17:21   250.3    61.7  I\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace dravo
