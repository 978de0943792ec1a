// The sinks that put several sites in one CSV or JSON: the site's field at
// the start of every record whatever pieces the bytes come in, line ends
// inside quoted fields kept inside their record, and JSON re-indented as
// an element.

#include "report/site_exports.h"

#include <gtest/gtest.h>

#include <string>

namespace dravo {
namespace {

TEST(SiteExports, TheSiteFieldStartsEveryRecordInAnyPieces) {
  const std::string csv = "a,b\r\n1,\"x\r\ny\"\r\n2,\"q\"\"\"\r\n";
  for (std::size_t piece = 1; piece <= csv.size(); ++piece) {
    for (const bool header : {true, false}) {
      StringSink out;
      SiteColumnSink sink(out, "Mt John, NZ", header);
      for (std::size_t at = 0; at < csv.size(); at += piece) sink.Write(std::string_view(csv).substr(at, piece));
      const std::string rows = "\"Mt John, NZ\",1,\"x\r\ny\"\r\n\"Mt John, NZ\",2,\"q\"\"\"\r\n";
      EXPECT_EQ(out.text, header ? "site,a,b\r\n" + rows : rows) << piece;
    }
  }
  // LF alone ends records too.
  StringSink out;
  SiteColumnSink lf(out, "Home", true);
  lf.Write("a\n1\n");
  EXPECT_EQ(out.text, "site,a\nHome,1\n");
}

TEST(SiteExports, JsonIsIndentedAsAnElementWithoutItsLastLineEnd) {
  StringSink out;
  IndentSink sink(out, "    ");
  sink.Write("{\n  \"a\": 1,");
  sink.Write("\n  \"b\": [\n    2\n  ]\n}");
  sink.Write("\n");
  EXPECT_EQ(out.text, "{\n      \"a\": 1,\n      \"b\": [\n        2\n      ]\n    }");
  sink.Finish();
  EXPECT_EQ(out.text.back(), '\n');
}

}  // namespace
}  // namespace dravo
