// A catalogue's columns for what a star is like: magnitudes at maximum and
// minimum with their bands, the depth, the type of variability and the
// priority, each in the shapes lists publish them, and the values that are
// refused rather than read as something else.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "files/catalogue_file.h"
#include "messages/catalogue_messages.h"

namespace dravo {
namespace {

constexpr const char* kElements = "name,ra,dec,epoch,period,";
constexpr const char* kRow = "Algol,47,40,55528.1,2.8,";

CatalogueResult ReadWith(const std::string& columns, const std::string& values,
                         const CatalogueColumnMap* map = nullptr) {
  CatalogueOptions options;
  options.columns = map;
  return ReadCatalogueBytes(std::string(kElements) + columns + "\n" + kRow + values + "\n", options);
}

TEST(CatalogueTraits, EachShapeGivesTheStarsBrightnessDepthTypeAndPriority) {
  struct Case {
    const char* columns;
    const char* values;
    std::optional<double> max;
    const char* bandMax;
    std::optional<double> min;
    const char* bandMin;
    std::optional<double> depth;
    DepthSource source;
    const char* type;
    std::optional<double> priority;
  };
  const std::optional<double> none;
  const Case cases[] = {
      // The band from the value, the depth from the difference.
      {"max,min", "10.2 V,10.9 V", 10.2, "V", 10.9, "V", 0.7, DepthSource::MinMinusMax, "", none},
      // The band from the name, before or after the base; uncertain values.
      {"vmax,vmin", "8.1,8.9:", 8.1, "V", 8.9, "V", 0.8, DepthSource::MinMinusMax, "", none},
      {"Max (V),Min (V)", "11.50,12.05", 11.5, "V", 12.05, "V", 0.55, DepthSource::MinMinusMax, "", none},
      // A plain magnitude is the one at maximum; an explicit maximum wins.
      {"Vmag", "9.5", 9.5, "V", none, "", none, DepthSource::None, "", none},
      {"Gmag,vmax", "9.4,9.5", 9.5, "V", none, "", none, DepthSource::None, "", none},
      {"Kpmag,amp", "13.2,0.45", 13.2, "Kp", none, "", 0.45, DepthSource::Column, "", none},
      // An amplitude in parentheses at minimum, as variable-star lists write it.
      {"max,min", "11.0 V,(0.25) V", 11.0, "V", none, "", 0.25, DepthSource::Column, "", none},
      // The whole range in one column, the band at its end for both.
      {"mag", "10.38 - 10.98 V", 10.38, "V", 10.98, "V", 0.6, DepthSource::MinMinusMax, "", none},
      {"Vmag", "8.4-(0.52)", 8.4, "V", none, "", 0.52, DepthSource::Column, "", none},
      {"max", "-1.46 - -1.2", -1.46, "", -1.2, "", 0.26, DepthSource::MinMinusMax, "", none},
      // A depth column wins over the difference.
      {"max,min,depth", "10,11,0.8", 10.0, "", 11.0, "", 0.8, DepthSource::Column, "", none},
      // Depths as light lost: -2.5 log10(1 - f).
      {"Gmag,depth (%)", "13.0,50", 13.0, "G", none, "", -2.5 * std::log10(0.5), DepthSource::Column, "", none},
      {"depth [ppm]", "10000", none, "", none, "", -2.5 * std::log10(0.99), DepthSource::Column, "", none},
      {"depth_frac", "0.2", none, "", none, "", -2.5 * std::log10(0.8), DepthSource::Column, "", none},
      // 0 is unknown, as for durations; bands that differ give no difference.
      {"max,min,amplitude", "10 V,11.2 I,0", 10.0, "V", 11.2, "I", none, DepthSource::None, "", none},
      // Types: a "type" holding no components, or a column of its own.
      {"type", "EA/SD", none, "", none, "", none, DepthSource::None, "EA/SD", none},
      {"vartype,priority", "EW,2.5", none, "", none, "", none, DepthSource::None, "EW", 2.5},
      {"priority", "", none, "", none, "", none, DepthSource::None, "", none},
      // "Tmin" is a time of minimum, not the T band: not read.
      {"Tmin", "2452500.1", none, "", none, "", none, DepthSource::None, "", none},
  };
  for (const Case& c : cases) {
    const CatalogueResult read = ReadWith(c.columns, c.values);
    ASSERT_TRUE(read.ok) << c.columns;
    ASSERT_EQ(read.stars.size(), 1u) << c.columns << ": "
                                     << (read.problems.empty() ? "" : DescribeCatalogueProblem("t", read.problems[0]));
    const StarTraits& t = read.stars[0].traits;
    EXPECT_EQ(t.magMax, c.max) << c.columns;
    EXPECT_EQ(t.bandMax, c.bandMax) << c.columns;
    EXPECT_EQ(t.magMin, c.min) << c.columns;
    EXPECT_EQ(t.bandMin, c.bandMin) << c.columns;
    ASSERT_EQ(t.depthMag.has_value(), c.depth.has_value()) << c.columns;
    if (c.depth) {
      EXPECT_NEAR(*t.depthMag, *c.depth, 1e-12) << c.columns;
    }
    EXPECT_EQ(t.depthSource, c.source) << c.columns;
    EXPECT_EQ(t.varType, c.type) << c.columns;
    EXPECT_EQ(t.priority, c.priority) << c.columns;
  }
  // A derived depth carries no noise of the doubles' difference.
  EXPECT_EQ(*ReadWith("max,min", "14.1,15.5").stars.at(0).traits.depthMag, 1.4);
  // A "type" of components stays the component, beside a type column.
  const CatalogueResult both = ReadWith("type,vartype", "SEC,EB");
  ASSERT_EQ(both.stars.size(), 1u);
  EXPECT_EQ(both.stars[0].component, ElementsComponent::Secondary);
  EXPECT_EQ(both.stars[0].traits.varType, "EB");
}

TEST(CatalogueTraits, ValuesThatAreNoMagnitudesRefuseTheRowNamingTheColumn) {
  struct Case {
    const char* columns;
    const char* values;
    const char* column;
    CatalogueReason reason;
  };
  const Case cases[] = {
      {"max", "bright", "max", CatalogueReason::BadMagnitude},
      {"max", "10.2 X", "max", CatalogueReason::BadMagnitude},
      {"max", "<14.5", "max", CatalogueReason::BadMagnitude},
      {"max", "(0.3)", "max", CatalogueReason::BadMagnitude},  // an amplitude only at minimum
      {"min", "2452500.1", "min", CatalogueReason::MagnitudeOutOfRange},
      {"max,min", "11.0,10.0", "min", CatalogueReason::MinBrighterThanMax},
      {"mag", "11.0 - 10.0 V", "mag", CatalogueReason::MinBrighterThanMax},
      {"mag", "2.13 - 14 V", "mag", CatalogueReason::DepthOutOfRange},  // no eclipse is 11.87 mag deep
      {"max,min", "2.13,14", "min", CatalogueReason::DepthOutOfRange},
      {"mag,min", "10.0 - 11.0,11.0", "mag", CatalogueReason::RangeBesideMinimum},
      {"mag", "10.0 - 11.0 - 12", "mag", CatalogueReason::BadMagnitude},
      {"vmax", "10 B", "vmax", CatalogueReason::BandsDisagree},
      {"depth", "12", "depth", CatalogueReason::DepthOutOfRange},
      {"depth (frac)", "1.5", "depth (frac)", CatalogueReason::DepthOutOfRange},
      {"amp", "-0.2", "amp", CatalogueReason::DepthOutOfRange},
      {"priority", "-1", "priority", CatalogueReason::PriorityNegative},
      {"priority", "high", "priority", CatalogueReason::NotANumber},
  };
  for (const Case& c : cases) {
    const CatalogueResult read = ReadWith(c.columns, c.values);
    ASSERT_TRUE(read.ok) << c.columns;
    EXPECT_TRUE(read.stars.empty()) << c.columns << " " << c.values;
    ASSERT_EQ(read.problems.size(), 1u) << c.columns << " " << c.values;
    EXPECT_EQ(read.problems[0].column, c.column);
    EXPECT_EQ(read.problems[0].kind, c.reason) << c.columns << " " << c.values;
  }
  EXPECT_EQ(DescribeCatalogueProblem("t.csv", ReadWith("max,min", "11.0,10.0").problems.at(0)),
            "t.csv row 1 (line 2), column \"min\": \"10.0\" is brighter than the maximum (at minimum the "
            "magnitude is the larger number)");
}

TEST(CatalogueTraits, TwoPlainMagnitudesAreRefusedUntilTheMapNamesOne) {
  const CatalogueResult two = ReadWith("Vmag,Gmag", "9.5,9.3");
  ASSERT_FALSE(two.ok);
  EXPECT_EQ(DescribeCatalogueError("t.csv", two.error),
            "t.csv: columns \"Vmag\" and \"Gmag\" both give max (--columns max=Vmag takes one)");
  const std::optional<CatalogueColumnMap> map = ParseCatalogueColumnMap("max=Gmag,vartype=cls,priority=w");
  ASSERT_TRUE(map);
  const CatalogueResult mapped = ReadWith("Vmag,Gmag,cls,w", "9.5,9.3,EA,4", &*map);
  ASSERT_TRUE(mapped.ok);
  ASSERT_EQ(mapped.stars.size(), 1u);
  EXPECT_EQ(mapped.stars[0].traits.magMax, 9.3);
  EXPECT_EQ(mapped.stars[0].traits.bandMax, "G");
  EXPECT_EQ(mapped.stars[0].traits.varType, "EA");
  EXPECT_EQ(mapped.stars[0].traits.priority, 4.0);
  // A band the map gives after the colon.
  const std::optional<CatalogueColumnMap> banded = ParseCatalogueColumnMap("max=m1:V,min=m2:V");
  ASSERT_TRUE(banded);
  const CatalogueResult read = ReadWith("m1,m2", "10,10.5", &*banded);
  ASSERT_EQ(read.stars.size(), 1u);
  EXPECT_EQ(read.stars[0].traits.bandMin, "V");
  EXPECT_EQ(read.stars[0].traits.depthMag, 0.5);
}

TEST(CatalogueTraits, TheColumnsLineSaysEachMeaningAndItsBandOrUnit) {
  const CatalogueResult read = ReadWith("Vmag,min (V),depth (%),type,prio", "9.5,10.1,40,EA,1");
  ASSERT_TRUE(read.ok);
  const std::string line = DescribeCatalogueColumns("t.csv", read);
  EXPECT_NE(line.find(R"x(, max "Vmag" (V), min "min (V)" (V), depth "depth (%)" (per cent of the light), )x"
                      R"x(vartype "type" (by its values), priority "prio")x"),
            std::string::npos)
      << line;
}

}  // namespace
}  // namespace dravo
