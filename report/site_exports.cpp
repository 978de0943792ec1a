// Several sites in one CSV, JSON or calendar.

#include "report/site_exports.h"

namespace dravo {

SiteColumnSink::SiteColumnSink(ExportSink& out, std::string_view site, bool header)
    : out_(out), field_(CsvFieldText(std::string(site)) + ","), header_(header) {}

void SiteColumnSink::Write(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + field_.size() + 8);
  for (const char c : bytes) {
    // The prefix waits for a record's first byte, so the final line end is not followed by a stray
    // site name. The state lives in members because a record may be split between calls.
    if (lineStart_) {
      // The LF of a CR LF belongs to the record the CR ended.
      if (afterCr_ && c == '\n') {
        // lineStart_ stays set for the byte after this LF, and skipping_ still describes the ended
        // record, so a dropped header loses its LF too.
        afterCr_ = false;
        if (!skipping_) out += c;
        continue;
      }
      skipping_ = first_ && !header_;
      if (!skipping_) out += first_ ? std::string_view("site,") : std::string_view(field_);
      lineStart_ = false;
    }
    afterCr_ = false;
    if (!skipping_) out += c;
    // A doubled quote inside a field toggles twice and leaves the state as it was.
    if (c == '"') quoted_ = !quoted_;
    if (!quoted_ && (c == '\r' || c == '\n')) {
      lineStart_ = true;
      afterCr_ = c == '\r';
      first_ = false;
    }
  }
  out_.Write(out);
}

void IndentSink::Write(std::string_view bytes) {
  std::size_t from = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    // The line end is held until another byte arrives, possibly in a later call.
    if (heldLineEnd_) {
      out_.Write("\n");
      out_.Write(indent_);
      heldLineEnd_ = false;
    }
    if (bytes[k] != '\n') continue;
    out_.Write(bytes.substr(from, k - from));
    from = k + 1;
    heldLineEnd_ = true;
  }
  out_.Write(bytes.substr(from));
}

void IndentSink::Finish() {
  if (heldLineEnd_) out_.Write("\n");
  heldLineEnd_ = false;
}

void WriteSitesCsv(const std::vector<SitePart>& parts, ExportSink& sink) {
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // A new sink for each site starts again in the header state, so later headers are dropped.
    SiteColumnSink column(sink, parts[k].data->site.value_or(""), k == 0);
    WriteCsv(*parts[k].data, *parts[k].rows, column);
  }
}

void WriteSitesJson(const std::vector<SitePart>& parts, ExportSink& sink, bool compact) {
  sink.Write(compact ? "{\"sites\":[" : "{\n  \"sites\": [");
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) sink.Write(",");
    if (!compact) sink.Write("\n    ");
    // Each object indented two levels, without its final line end.
    IndentSink indented(sink, compact ? "" : "    ");
    // Finish is not called, which drops the object's held line end before the comma or closing
    // bracket.
    WriteJson(*parts[k].data, *parts[k].rows, indented, compact);
  }
  sink.Write(compact ? "]}\n" : "\n  ]\n}\n");
}

}  // namespace dravo
