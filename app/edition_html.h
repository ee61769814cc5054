// The web page's own text, apart from what the list puts in it: the page's
// head (its style and policy) up to the body, the head of an area's table,
// and the search script that ends the page.
#ifndef WICKFOLD_APP_EDITION_HTML_H_
#define WICKFOLD_APP_EDITION_HTML_H_

#include <string>
#include <string_view>

namespace app {

// From the doctype to the body's start tag; `title` is escaped already.
std::string HtmlPageTop(std::string_view title);
std::string_view HtmlTableTop();
// The script, and the body's and the page's end tags.
std::string HtmlPageEnd();

}  // namespace app

#endif  // WICKFOLD_APP_EDITION_HTML_H_
