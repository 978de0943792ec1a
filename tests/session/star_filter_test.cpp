// The star filters on small lists of traits: which stars go, by which
// filter, and which are kept for want of a value.

#include "session/star_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravo {
namespace {

StarTraits Star(std::optional<double> max, std::optional<double> min, std::optional<double> depth,
                std::string type = "") {
  StarTraits t;
  t.magMax = max;
  t.magMin = min;
  t.depthMag = depth;
  t.varType = std::move(type);
  return t;
}

TEST(StarFilter, EachFilterDropsWhatItNamesAndKeepsWhatLacksItsValue) {
  const std::optional<double> none;
  // 0 saturates, 1 is too faint at minimum only (from max + depth), 2 is
  // shallow, 3 is an EW, 4 knows nothing, 5 passes every filter, 6 is
  // bright only by min - depth.
  const std::vector<StarTraits> traits = {
      Star(6.5, 7.0, 0.5, "EA"),   Star(13.5, none, 0.8, "EA/SD"), Star(10.0, 10.1, 0.1, "EB"),
      Star(10.0, 10.6, 0.6, "EW"), Star(none, none, none),        Star(9.0, 12.0, 3.0, "ea:"),
      Star(none, 8.0, 1.5, "EA")};
  StarFilters f;
  f.brightest = 8;
  f.faintest = 14;
  f.minDepth = 0.3;
  f.types = {"ea", "EB"};
  FilterCounts c;
  const std::vector<bool> kept = StarsKept(traits, traits.size() + 1, f, c);  // star 7 has no traits at all
  EXPECT_EQ(kept, (std::vector<bool>{false, false, false, false, true, true, false, true}));
  EXPECT_EQ(c.stars, 8u);
  EXPECT_EQ(c.kept, 3u);
  EXPECT_EQ(c.droppedBrightest, 2u);  // 0, and 6 at 8.0 - 1.5 = 6.5
  EXPECT_EQ(c.droppedFaintest, 1u);   // 1 at 13.5 + 0.8
  EXPECT_EQ(c.droppedDepth, 1u);
  EXPECT_EQ(c.droppedType, 1u);
  for (std::size_t unknown : {c.unknownBrightest, c.unknownFaintest, c.unknownDepth, c.unknownType}) {
    EXPECT_EQ(unknown, 2u);  // stars 4 and 7
  }
  // The limits themselves are kept: an observer's "nothing brighter than 8".
  StarFilters edge;
  edge.brightest = 10;
  edge.faintest = 10.6;
  edge.minDepth = 0.6;
  EXPECT_TRUE(StarsKept({traits[3]}, 1, edge, c)[0]);
}

TEST(StarFilter, TypesMatchWholeOrByTheirClassInAnyCase) {
  struct Case {
    const char* type;
    bool ea;
  };
  const Case cases[] = {{"EA", true},     {"ea", true},   {"EA/SD", true}, {"EA:", true},   {"EA+UG", true},
                        {"EA|EB", true},  {"EB", false},  {"E", false},    {"EAX", false},  {"", false}};
  for (const Case& c : cases) EXPECT_EQ(VarTypeMatches(c.type, {"Ea"}), c.ea) << c.type;
  EXPECT_TRUE(VarTypeMatches("EW/KW", {"ew/kw"}));
  EXPECT_FALSE(VarTypeMatches("EW/KE", {"EW/KW"}));
}

}  // namespace
}  // namespace dravo
