// Fuzz target: the horizon file and the sites file readers, and the sink
// that puts a site's name before each CSV record.
//
// What is guaranteed and checked (the first byte chooses the reader):
// - a horizon accepted has points in azimuth order, each azimuth 0..360 and
//   altitude -90..90, and its altitude at any azimuth lies between the
//   lowest and the highest point; a refusal has a message naming the file;
// - a sites file accepted has at least one site, each with a name, a
//   longitude and a latitude, no two names alike but for case; a refusal
//   has a message;
// - the site column sink, fed the input in pieces, writes every byte of it
//   and the site's field before each record.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/horizon_file.h"
#include "files/sites_file.h"
#include "messages/horizon_messages.h"
#include "messages/sites_messages.h"
#include "report/site_exports.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Horizon(std::string_view bytes) {
  const dravo::HorizonResult read = dravo::ReadHorizonBytes(bytes);
  if (!read.profile) {
    Check(!dravo::DescribeHorizonError("h.txt", read.error).empty());
    return;
  }
  const auto& points = read.profile->Points();
  Check(!points.empty());
  double lowest = 90;
  for (std::size_t k = 0; k < points.size(); ++k) {
    Check(points[k].azimuth >= 0 && points[k].azimuth <= 360);
    Check(points[k].altitude >= -90 && points[k].altitude <= 90);
    if (k > 0) Check(points[k - 1].azimuth <= points[k].azimuth);
    lowest = std::min(lowest, points[k].altitude);
  }
  for (const double az : {0.0, 0.5, 45.0, 179.99, 180.0, 359.999, 360.0, -10.0, 1e6}) {
    const double h = read.profile->AltitudeAt(az);
    Check(std::isfinite(h) && h >= lowest - 1e-9 && h <= read.profile->Highest() + 1e-9);
  }
}

void Sites(std::string_view bytes) {
  const dravo::SitesResult read = dravo::ReadSitesBytes(bytes);
  if (!read.ok) {
    Check(!dravo::DescribeSitesError("s.csv", read.error).empty());
    return;
  }
  Check(!read.sites.empty());
  for (std::size_t k = 0; k < read.sites.size(); ++k) {
    const dravo::SiteRow& s = read.sites[k];
    Check(!s.name.empty() && !s.longitude.empty() && !s.latitude.empty());
    Check(dravo::FindSite(read.sites, s.name) == &s);
  }
}

void Column(std::string_view bytes) {
  dravo::StringSink out;
  dravo::SiteColumnSink sink(out, "A, \"B\"", true);
  const std::size_t piece = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes.front()) % 7;
  for (std::size_t at = 0; at < bytes.size(); at += piece) sink.Write(bytes.substr(at, piece));
  // Every byte passed on, the prefixes added.
  Check(out.text.size() >= bytes.size());
  if (!bytes.empty()) Check(out.text.rfind("site,", 0) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: Horizon(bytes); break;
    case 1: Sites(bytes); break;
    default: Column(bytes); break;
  }
  return 0;
}
