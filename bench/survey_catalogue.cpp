// `dravo_survey_catalogue COUNT FILE`: the made-up survey catalogue of
// survey_catalogue.h as a CSV catalogue the command line reads (name, ra in
// degrees, dec in degrees, epoch as a full JD, period in days), for timing
// the whole program on it: nothing is downloaded.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/survey_catalogue.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dravo_survey_catalogue COUNT FILE\n");
    return 64;
  }
  const long long count = std::atoll(argv[1]);
  if (count <= 0) {
    std::fprintf(stderr, "dravo_survey_catalogue: COUNT must be a positive number\n");
    return 64;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 73;
  }
  const dravo::StarTable table = dravo::SurveyCatalogue(static_cast<std::size_t>(count));
  std::fprintf(out, "name,ra,dec,epoch,period\n");
  for (const dravo::StarEntry& star : table.stars) {
    // Full JD, as survey tables give it; 17 digits keep every double.
    std::fprintf(out, "%s,%.17g,%.17g,%.17g,%.17g\n", star.Name.c_str(), star.RaHours * 15, star.DecDegrees,
                 star.Epoch + 2400000, star.Period);
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 73;
  }
  return 0;
}
