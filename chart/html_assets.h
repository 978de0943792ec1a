#pragma once

// The style sheet and the script of the HTML page. Internal to dravo_html.

namespace dravo::html_detail {

extern const char* const kStyle;
extern const char* const kScript;

}  // namespace dravo::html_detail
