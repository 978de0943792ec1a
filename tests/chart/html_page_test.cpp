// The HTML page, opened from disk in a real browser (headless Chromium):
// the table's rows read back from the DOM after the page's own script has
// sorted and filtered them, and a screenshot checked for its layout.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "chart/html_page.h"
#include "support/temp_folder.h"
#include "tests/chart/chart_test_support.h"

namespace dravo {
namespace {

using namespace chart_test;

struct Minimum {
  const char* star;
  const char* night;
  double altitude;
  bool moonFlag;
  double coverage;
  double sigma;  // minutes; NaN: none
};

constexpr Minimum kMinima[] = {
    {"SW Lac", "2026-12-22", 62, false, 1.0, 1.5},   {"W UMa", "2026-12-22", 41, true, 0.5, kNaN},
    {"AB And", "2026-12-23", 73, false, 0.8, 0.4},   {"V1143 Cyg", "2026-12-23", 35, false, 1.0, 3.0},
    {"RZ Cas", "2026-12-23", 55, true, 0.25, 0.9},   {"Algol <b>&", "2026-12-24", 48, false, 1.0, kNaN},
};

// A page of three nights and six minima, each with its bar.
std::string Page(std::vector<HtmlRowExtra>& extras) {
  ExportData data;
  data.program = "Dravonelle test";
  data.zone = "UT-7";
  std::vector<ExportRow> rows;
  ChartInput chart;
  chart.title = "Minima of eclipsing binaries";
  for (const char* label : {"2026-12-22", "2026-12-23", "2026-12-24"}) chart.nights.push_back(Night(label));
  for (std::size_t i = 0; i < std::size(kMinima); ++i) {
    const Minimum& m = kMinima[i];
    ExportRow row;
    row.star = m.star;
    row.nightDate = m.night;
    row.nightWeekday = "Tuesday";
    row.type = "I";
    row.jd = 61397.6 + static_cast<double>(i) * 0.1;
    row.altitude = m.altitude;
    row.moon = ExportMoon{20, 0.9, 30, m.moonFlag};
    row.eclipse = ExportEclipse{};
    row.eclipse->fraction = m.coverage;
    rows.push_back(row);
    const std::size_t night = static_cast<std::size_t>(m.night[9] - '2');
    ChartEvent event = Eclipse(m.star, 7 + static_cast<double>(i), 8 + static_cast<double>(i));
    event.id = "min-" + std::to_string(i + 1);
    chart.nights[night].events.push_back(event);
    extras.push_back({event.id,
                      std::isfinite(m.sigma) ? std::optional<double>(m.sigma) : std::nullopt,
                      std::nullopt,
                      {}});
  }
  std::string error;
  ExportRowList list(std::move(rows));
  const std::string page = HtmlPage(data, list, chart, extras, error);
  EXPECT_TRUE(error.empty()) << error;
  return page;
}

// Runs headless Chromium on a file; its output when asked for the DOM.
std::string Chromium(const testing::TempFolder& folder, const std::string& file, const std::string& mode) {
  const std::string command = "chromium --headless --no-sandbox --disable-gpu --no-first-run --hide-scrollbars "
                              "--user-data-dir='" + folder / "profile" + "' --window-size=900,1400 " + mode +
                              " 'file://" + file + "' > '" + folder / "dom.txt" + "' 2> '" + folder / "err.txt" + "'";
  const int status = std::system(("timeout 120 " + command).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << folder.ReadFile("err.txt");
  return folder.ReadFile("dom.txt");
}

// The rows of the table in the DOM's order: one attribute of each.
std::vector<std::string> RowValues(const std::string& dom, const std::string& attribute) {
  std::vector<std::string> values;
  const std::regex row("<tr[^>]* data-night=[^>]*>");
  const std::regex value(attribute + "=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator(); ++it) {
    const std::string tag = it->str();
    if (tag.find("hidden") != std::string::npos) continue;
    std::smatch m;
    values.push_back(std::regex_search(tag, m, value) ? m[1].str() : "?");
  }
  return values;
}

TEST(HtmlPage, OneFileWithNothingFromOutside) {
  std::vector<HtmlRowExtra> extras;
  const std::string page = Page(extras);
  for (const char* outside : {"http:", "https:", "//", "<link", "src=", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_FALSE(std::regex_search(page, std::regex("url\\((?!#)"))) << "only references inside the page";
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<svg"), std::string::npos);
  EXPECT_EQ(page.find("<b>&"), std::string::npos) << "the name is escaped";
  for (const HtmlRowExtra& extra : extras) {
    EXPECT_NE(page.find("id=\"" + extra.barId + "\""), std::string::npos) << extra.barId;
    EXPECT_NE(page.find("href=\"#" + extra.barId + "\""), std::string::npos) << extra.barId;
  }
}

TEST(HtmlPage, ChromiumSortsAndFiltersTheTable) {
  testing::TempFolder folder;
  std::vector<HtmlRowExtra> extras;
  const std::string page = Page(extras);
  folder.WriteFile("page.html", page);

  // As written: the listing's order.
  const std::string plain = Chromium(folder, folder / "page.html", "--dump-dom");
  EXPECT_EQ(RowValues(plain, "data-alt").size(), std::size(kMinima));
  EXPECT_NE(plain.find("6 of 6 minima shown"), std::string::npos);

  // Sorted by the page's script on the address's request.
  const std::string byAltitude = Chromium(folder, folder / "page.html#sort=alt:desc", "--dump-dom");
  EXPECT_EQ(RowValues(byAltitude, "data-alt"),
            (std::vector<std::string>{"73.00", "62.00", "55.00", "48.00", "41.00", "35.00"}));
  EXPECT_NE(byAltitude.find("aria-sort=\"descending\""), std::string::npos);
  // Rows without a sigma go last either way.
  const std::string bySigma = Chromium(folder, folder / "page.html#sort=sigma", "--dump-dom");
  EXPECT_EQ(RowValues(bySigma, "data-sigma"), (std::vector<std::string>{"0.40", "0.90", "1.50", "3.00", "", ""}));

  // A click on a header, and the filters, as a reader would use them.
  std::string driven = page;
  driven.insert(driven.rfind("</body>"), R"(<script>
    document.querySelector('th[data-key="star"] button').click();
    var form = document.getElementById("filters");
    form.elements.moon.value = "0";
    form.elements.cov.value = "80";
    form.dispatchEvent(new Event("input"));
  </script>)");
  folder.WriteFile("driven.html", driven);
  const std::string filtered = Chromium(folder, folder / "driven.html", "--dump-dom");
  EXPECT_EQ(RowValues(filtered, "data-star"),
            (std::vector<std::string>{"AB And", "Algol &lt;b&gt;&amp;", "SW Lac", "V1143 Cyg"}));
  EXPECT_NE(filtered.find("4 of 6 minima shown"), std::string::npos);
}

TEST(HtmlPage, ScreenshotShowsTheChartAndTheRowsWithinThePage) {
  testing::TempFolder folder;
  std::vector<HtmlRowExtra> extras;
  folder.WriteFile("page.html", Page(extras));
  Chromium(folder, folder / "page.html", "--screenshot='" + folder / "shot.png" + "'");
  std::ifstream in(folder / "shot.png", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const Image shot(bytes.str());
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(shot.width(), 900);
  // The chart: its dark nights, scaled into the page.
  int night = 0;
  int rightmostNight = 0;
  int chartBottom = 0;
  for (int y = 0; y < shot.height(); y += 2) {
    for (int x = 0; x < shot.width(); ++x) {
      if (shot.At(x, y) == ChartSkyColour(ChartSky::Dark)) {
        ++night;
        rightmostNight = std::max(rightmostNight, x);
        chartBottom = y;
      }
    }
  }
  EXPECT_GT(night, 2000);
  EXPECT_LT(rightmostNight, shot.width() - 16);
  // The rows below it: the even ones shaded, down a column of the table.
  int stripes = 0;
  bool inStripe = false;
  for (int y = chartBottom; y < shot.height(); ++y) {
    const bool shaded = shot.At(19, y) == ChartRgb{241, 244, 249};  // in a cell's padding
    if (shaded && !inStripe) ++stripes;
    inStripe = shaded;
  }
  EXPECT_EQ(stripes, 3) << "six rows, three of them shaded";
  // A row's link leads to its bar, framed in the clock-change purple.
  Chromium(folder, folder / "page.html#min-3", "--screenshot='" + folder / "bar.png" + "'");
  std::ifstream barIn(folder / "bar.png", std::ios::binary);
  std::stringstream barBytes;
  barBytes << barIn.rdbuf();
  const Image bar(barBytes.str());
  ASSERT_TRUE(bar.ok());
  int framed = 0;
  for (int y = 0; y < bar.height(); ++y) {
    for (int x = 0; x < bar.width(); ++x) framed += bar.At(x, y) == ChartRgb{204, 121, 167} ? 1 : 0;
  }
  EXPECT_GT(framed, 30);
  // Nothing runs past the page's right edge, nor is cut off inside it: the
  // page and the table's box need no scrolling at the screenshot's width.
  std::string measured = folder.ReadFile("page.html");
  measured.insert(measured.rfind("</body>"), R"(<script>
    var box = document.querySelector(".table");
    document.body.setAttribute("data-fits", String(
      document.documentElement.scrollWidth <= window.innerWidth && box.scrollWidth <= box.clientWidth));
  </script>)");
  folder.WriteFile("measured.html", measured);
  EXPECT_NE(Chromium(folder, folder / "measured.html", "--dump-dom").find("data-fits=\"true\""), std::string::npos);
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = shot.width() - 10; x < shot.width(); ++x) {
      ASSERT_EQ(Hex(shot.At(x, y)), "#ffffff") << "at " << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace dravo
