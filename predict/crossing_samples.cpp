// The samples of the crossing search (see crossing_samples.h).

#include "predict/crossing_samples.h"

namespace dravo::crossing {
namespace {

// Samples `first` to `last` (indices) on one side: settled, except the
// two ends where the stretch (begin, end) does not hold their steps.
void SettleRun(Samples& nodes, std::size_t first, std::size_t last, double begin, double end,
               bool holds, const Anchor& anchor) {
  for (std::size_t j = first; j <= last; ++j) {
    nodes[j].holds = holds;
    nodes[j].settled = true;
    nodes[j].anchor = anchor;
  }
  for (const std::size_t j : {first, last}) {
    const TimeSpan steps = nodes.Around(j);
    nodes[j].settled = steps.begin > begin && steps.end < end;
  }
}

}  // namespace

// The samples' values. The samples in a stretch the caller's test knows
// take its side (settled where it holds their two steps); from each
// computed sample, those whose two steps around them its anchor covers
// are settled on its side; the next one is computed. A sample that is not
// settled and has no neighbour on the other side is then computed with
// its two neighbours, for the look at extrema.
void SampleAll(const Beyond& beyond, Samples& nodes) {
  const std::size_t n = nodes.Count();
  const auto compute = [&](std::size_t j) {
    Node& node = nodes[j];
    if (node.computed) return;
    const Sample s = beyond.At(nodes.T(j));
    node.value = s.value;
    node.computed = true;
    node.anchor = beyond.AnchorOf(s);
    node.holds = node.anchor.holds;
  };
  for (std::size_t i = 0; i < n;) {
    const double t = nodes.T(i);
    if (const KnownStretch known = beyond.Known(t); known.Holds(t)) {
      const std::size_t last = i + nodes.CountBelow(known.end, i) - 1;
      SettleRun(nodes, i, last, known.begin, known.end, known.side == 1, Anchor{});
      i = last + 1;
      continue;
    }
    compute(i);
    const Anchor anchor = nodes[i].anchor;
    const TimeSpan own = nodes.Around(i);
    nodes[i].settled = anchor.Covers(own.begin) && anchor.Covers(own.end);
    // The samples after i whose next sample the anchor covers (the last
    // one its own instant).
    const std::size_t covered =
        anchor.reach > 0 && i + 1 < n ? nodes.CountBelow(anchor.t + anchor.reach, i + 1) : 0;
    std::size_t last = i + covered == n - 1 ? n - 1 : i + covered - (covered > 0 ? 1 : 0);
    if (covered == 0) last = i;
    for (std::size_t j = i + 1; j <= last; ++j) {
      nodes[j].settled = true;
      nodes[j].holds = anchor.holds;
      nodes[j].anchor = anchor;
    }
    i = last + 1;
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (nodes[j].settled || BesideOtherSide(nodes, j)) continue;
    compute(j);
    if (j > 0) compute(j - 1);
    if (j + 1 < n) compute(j + 1);
  }
}

std::vector<Node> LookAtExtrema(const Beyond& beyond, Samples& nodes) {
  const std::size_t steps = nodes.Count() - 1;
  std::vector<Node> extra;
  for (std::size_t j = 0; j <= steps; ++j) {
    if (nodes[j].settled || BesideOtherSide(nodes, j)) continue;
    const std::size_t left = j == 0 ? 0 : j - 1;
    const std::size_t right = j == steps ? steps : j + 1;
    const double v = nodes[j].value;
    const double vl = nodes[left].value;
    const double vr = nodes[right].value;
    if (v == vl && v == vr) continue;  // flat: nothing between
    const bool holds = nodes[j].holds;
    const bool isMax = v >= vl && v >= vr;
    const bool isMin = v <= vl && v <= vr;
    const double a = nodes.T(left), b = nodes.T(right);
    if (((isMax && !holds) || (isMin && holds)) && !beyond.Unwatched(a, b)) {
      if (const auto found = beyond.OtherSide(a, b, !holds)) {
        Node node;
        node.t = found->t;
        node.value = found->value;
        node.computed = true;
        node.anchor = beyond.AnchorOf(*found);
        node.holds = node.anchor.holds;
        extra.push_back(node);
      }
    }
  }
  return extra;
}

bool SpansFromKnown(const Beyond& beyond, Samples& nodes, double t0, double t1,
                    std::vector<TimeSpan>& spans) {
  // The runs of samples in one known stretch each (a handful in a window).
  struct Run {
    std::size_t first, last;
    double begin, end;
    bool holds;
  };
  constexpr std::size_t kMostRuns = 16;
  Run runs[kMostRuns] = {};
  std::size_t count = 0;
  const std::size_t n = nodes.Count();
  for (std::size_t i = 0; i < n;) {
    const double t = nodes.T(i);
    const KnownStretch known = beyond.Known(t);
    if (!known.Holds(t) || count == kMostRuns) return false;
    const std::size_t last = i + nodes.CountBelow(known.end, i) - 1;
    runs[count++] = {i, last, known.begin, known.end, known.side == 1};
    i = last + 1;
  }
  // A sample whose two steps its stretch does not hold, with no neighbour
  // on the other side, might hide an excursion: looked at one by one.
  for (std::size_t r = 0; r < count; ++r) {
    const Run& run = runs[r];
    for (const std::size_t j : {run.first, run.last}) {
      const double before = nodes.T(j == 0 ? 0 : j - 1), after = nodes.T(j + 1 == n ? j : j + 1);
      if (before > run.begin && after < run.end) continue;
      const bool left = j == run.first && r > 0 ? runs[r - 1].holds : run.holds;
      const bool right = j == run.last && r + 1 < count ? runs[r + 1].holds : run.holds;
      if (left == run.holds && right == run.holds) return false;
    }
  }
  // The crossings between runs of the two sides, as the samples would
  // give them.
  bool inside = runs[0].holds;
  double begin = t0;
  for (std::size_t r = 1; r < count; ++r) {
    if (runs[r].holds == inside) continue;
    Node a, b;
    a.t = nodes.T(runs[r - 1].last);
    a.holds = inside;
    b.t = nodes.T(runs[r].first);
    b.holds = !inside;
    const double crossing = beyond.Crossing(a, b);
    if (inside) {
      if (crossing > begin) spans.push_back({begin, crossing});
    } else {
      begin = crossing;
    }
    inside = !inside;
  }
  if (inside && t1 > begin) spans.push_back({begin, t1});
  return true;
}

}  // namespace dravo::crossing
