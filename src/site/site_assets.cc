// The site's own script and style sheet. The script builds the search box's list with text
// nodes alone, so that a name is never read as markup.
#include "site/site_pages.h"

// Holds the browser side of the site as raw string literals. The script needs names.js to have run
// first, the order in which append_page_end writes the tags, and it returns without effect when
// tessavorNames or either of the elements search and results is absent. Each input event empties
// the list and rebuilds it by scanning the entries in order, keeping names that hold the query
// anywhere and stopping after 50 hits.
const char* const kSiteScript =
    R"js(// The search box of a site written by tessavor --html: the names that hold what is typed.
(function () {
  'use strict';
  var most = 50;  // a longer list is no help in finding a name
  var box = document.getElementById('search');
  var list = document.getElementById('results');
  if (!box || !list || typeof tessavorNames === 'undefined') return;
  box.addEventListener('input', function () {
    // Names hold their letters a to z in capitals, and no others are changed.
    var query = box.value.replace(/[a-z]/g, function (c) { return c.toUpperCase(); });
    while (list.firstChild) list.removeChild(list.firstChild);
    if (query === '') return;
    for (var i = 0, shown = 0; i < tessavorNames.length && shown < most; ++i) {
      var entry = tessavorNames[i];
      if (entry[0].indexOf(query) < 0) continue;
      var item = document.createElement('li');
      var link = document.createElement('a');
      link.href = entry[1];
      link.textContent = entry[0];
      item.appendChild(link);
      item.appendChild(document.createTextNode(' ' + entry[2]));
      list.appendChild(item);
      ++shown;
    }
  });
})();
)js";

// The delimiter lets the text hold quotes and parentheses freely. The :target rule colours the
// span whose id is the address's fragment, such as L120, so a link to a line shows its line
// without any script.
const char* const kSiteStyle = R"css(/* The pages of a site written by tessavor --html. */
body { font-family: sans-serif; margin: 1em 2em; }
pre.source { font-family: monospace; line-height: 1.3; }
pre.source span[id]:target { background: #ffef9f; }
a.n { display: inline-block; width: 5em; text-align: right; color: #888; text-decoration: none; }
.kw { font-weight: bold; color: #204a87; }
.rem { color: #4e9a06; font-style: italic; }
.proc { color: #a40000; }
.label { color: #5c3566; }
.var, .param { color: #8f5902; }
.file { color: #ce5c00; }
.cmd { color: #555; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.1em 0.5em; text-align: left; }
.note { font-style: italic; }
.graph svg { max-width: 100%; height: auto; }
)css";
