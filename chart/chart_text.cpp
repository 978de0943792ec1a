// The chart's text: repaired UTF-8 and pango's measuring and drawing.

#include <glib.h>

#include "chart/chart_layout.h"

namespace dravo::chart_detail {

std::string CleanText(const std::string& text, long maxChars) {
  std::string oneLine = text;
  // Control bytes never occur inside a multi-byte UTF-8 sequence, so they
  // can be replaced before the text is repaired.
  for (char& c : oneLine) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = ' ';
  }
  gchar* valid = g_utf8_make_valid(oneLine.data(), static_cast<gssize>(oneLine.size()));
  std::string clean(valid);
  g_free(valid);
  // Pango would ellipsize a long text anyway, but only after laying out all
  // of it.
  if (g_utf8_strlen(clean.c_str(), -1) > maxChars) {
    const char* cut = g_utf8_offset_to_pointer(clean.c_str(), maxChars);
    clean.resize(static_cast<std::size_t>(cut - clean.c_str()));
    clean += "\u2026";
  }
  const auto first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}

TextSetter::TextSetter(cairo_t* cr) : cr_(cr), layout_(pango_cairo_create_layout(cr)) {
  // Unhinted metrics: text measures the same on every kind of surface, so
  // the layout made on a scratch surface holds for the real one.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout_);
  pango_layout_set_single_paragraph_mode(layout_, TRUE);
  font_ = pango_font_description_from_string("Sans");
}

TextSetter::~TextSetter() {
  pango_font_description_free(font_);
  g_object_unref(layout_);
}

void TextSetter::Set(const std::string& text, double size, bool bold, double maxWidth) {
  pango_font_description_set_absolute_size(font_, size * PANGO_SCALE);
  pango_font_description_set_weight(font_, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout_, font_);
  pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
  if (maxWidth > 0) {
    pango_layout_set_width(layout_, static_cast<int>(maxWidth * PANGO_SCALE));
    pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
  } else {
    pango_layout_set_width(layout_, -1);
    pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
  }
}

double TextSetter::Width(const std::string& text, double size, bool bold) {
  Set(text, size, bold, 0);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  return logical.width / static_cast<double>(PANGO_SCALE);
}

double TextSetter::Height(const std::string& text, double size, bool bold) {
  Set(text, size, bold, 0);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  return logical.height / static_cast<double>(PANGO_SCALE);
}

void TextSetter::Draw(const std::string& text, double size, double x, double y, bool bold, double maxWidth,
                      int align) {
  Set(text, size, bold, maxWidth);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  const double width = logical.width / static_cast<double>(PANGO_SCALE);
  if (align == 1) x -= width / 2;
  if (align == 2) x -= width;
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout_);
}

}  // namespace dravo::chart_detail
