/*
 * Supplies the published site's stylesheet and browser script as string views over constants built
 * into the program. The stylesheet styles the sticky navigation bar, the key-entry bar, the search
 * box and its results, hides both bars when printing, and scales font elements by a size class on
 * the root element. The script restores that class from local storage and maps keys to the bar's
 * links and to typed page numbers looked up in a page table. It also searches an index script that
 * it loads on first use, folding case, width and half-width kana on both the query and the text.
 */
#include "publish/site_assets.h"

namespace brisca::publish {

// A static constexpr view over a raw string literal, so the returned view stays valid for the
// whole run.
std::string_view SiteStyleSheet() {
  // With no size class, font size "+0" and "+1" text is medium and large; size1 and size3 on the
  // html element raise both. [hidden] is forced to display none so the script's hidden flags beat
  // the flex display of the bars.
  static constexpr std::string_view kCss = R"CSS(html { -webkit-text-size-adjust: 100%; }
body { background: #fffffa; color: #000000; margin: 0; line-height: 1.5;
  font-family: "Noto Sans CJK JP", "Hiragino Sans", "Yu Gothic", "Meiryo", sans-serif; }
a:link, a:visited, a:active { color: #0000cc; }
.bar { position: sticky; top: 0; display: flex; flex-wrap: wrap; align-items: center; gap: 4px;
  padding: 4px 8px; background: #f0f0f0; border-bottom: 1px solid #c0c0c0; font-size: 14px; }
.bar a, .bar .off { display: inline-block; padding: 4px 8px; border: 1px solid #a0a0a0;
  border-radius: 3px; background: #ffffff; text-decoration: none; color: #000000; }
.bar .off { color: #a0a0a0; background: #f0f0f0; }
.keybar { padding: 2px 8px; border: 1px solid #808080; background: #ffffff; }
.keynote { color: #c00000; margin-left: 6px; }
.search { margin-left: auto; display: flex; gap: 4px; }
.search input { width: 10em; font-size: 14px; }
main, .results { padding: 8px 12px; overflow-wrap: anywhere; }
.results { border-top: 1px solid #c0c0c0; }
.missing { color: #606060; }
font[size="+0"] { font-size: medium; }
font[size="+1"] { font-size: large; }
html.size1 font[size="+0"] { font-size: large; }
html.size1 font[size="+1"] { font-size: x-large; }
html.size3 font[size="+0"] { font-size: xx-large; }
html.size3 font[size="+1"] { font-size: xxx-large; }
[hidden] { display: none !important; }
@media print { .bar, .results { display: none; } }
)CSS";
  return kCss;
}

// Expects body's data-page, the ids keybar, keynum, keynote, search and results, and the globals
// BRISCA_PAGES (page id to file) and BRISCA_SEARCH (rows of link, label, and two searched texts,
// the first also shown). "+" cycles "", size1, size3 under the key brisca.size; an unknown stored
// value gives index -1 and restarts at "". Storage errors are ignored.
std::string_view SiteScript() {
  // A digit is appended to the id typed so far, or to the current page's id: on page 12, pressing
  // 3 looks up "123". A known id navigates at once, while an unknown one shows a note and is kept
  // so further digits extend it, up to 10 characters. Without data-page, digit d follows the
  // element with id "bookd". Escape or Backspace clears the typed id, and keys with Ctrl, Alt or
  // Meta or typed into inputs are ignored.
  static constexpr std::string_view kJs = R"JS((function () {
  "use strict";
  var MAX_ID = 10;
  var SIZES = ["", "size1", "size3"];
  var root = document.documentElement;
  var body = document.body;
  var pageId = body.getAttribute("data-page");
  var keybar = document.getElementById("keybar");
  var keynum = document.getElementById("keynum");
  var keynote = document.getElementById("keynote");
  var typed = null;

  function storedSize() {
    try { return localStorage.getItem("brisca.size") || ""; } catch (e) { return ""; }
  }
  function applySize(size) {
    SIZES.forEach(function (c) { if (c) root.classList.remove(c); });
    if (size) root.classList.add(size);
  }
  function nextSize() {
    var size = SIZES[(SIZES.indexOf(storedSize()) + 1) % SIZES.length];
    try { localStorage.setItem("brisca.size", size); } catch (e) { }
    applySize(size);
  }
  applySize(storedSize());

  function follow(id) {
    var link = document.getElementById(id);
    if (link && link.href) location.href = link.href;
  }
  function pageFile(id) {
    var pages = window.BRISCA_PAGES;
    return pages && Object.prototype.hasOwnProperty.call(pages, id) ? pages[id] : null;
  }
  function showBar(number, note) {
    if (!keybar) return;
    keybar.hidden = false;
    keynum.textContent = number;
    keynote.textContent = note || "";
  }
  function digit(d) {
    if (pageId === null) {
      follow("book" + d);
      return;
    }
    var id = (typed !== null ? typed : pageId) + d;
    if (id.length > MAX_ID) return;
    var file = pageFile(id);
    showBar(id, file ? "" : "\u30da\u30fc\u30b8\u304c\u3042\u308a\u307e\u305b\u3093");
    typed = id;
    if (file) location.href = file;
  }
  function clearTyped() {
    typed = null;
    if (keybar) keybar.hidden = true;
  }

  document.addEventListener("keydown", function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    var t = e.target;
    if (t && (t.tagName === "INPUT" || t.tagName === "TEXTAREA" || t.isContentEditable)) return;
    var k = e.key;
    if (k.length === 1 && k >= "0" && k <= "9") digit(k);
    else if (k === "/") follow("contents");
    else if (k === "*") follow("prev");
    else if (k === "-") follow("next");
    else if (k === "+") nextSize();
    else if (k === "ArrowLeft") history.back();
    else if (k === "ArrowRight") history.forward();
    else if (k === "Escape" || k === "Backspace") clearTyped();
    else return;
    e.preventDefault();
  });

  // Search: the rules the viewer's search follows. ASCII letters in any
  // case, full-width letters and digits as half-width ones, half-width
  // katakana as full-width ones with their voiced marks.
  var HALF_KANA = "\uff61\uff62\uff63\uff64\uff65\uff66\uff67\uff68\uff69\uff6a\uff6b\uff6c" +
    "\uff6d\uff6e\uff6f\uff70\uff71\uff72\uff73\uff74\uff75\uff76\uff77\uff78\uff79\uff7a" +
    "\uff7b\uff7c\uff7d\uff7e\uff7f\uff80\uff81\uff82\uff83\uff84\uff85\uff86\uff87\uff88" +
    "\uff89\uff8a\uff8b\uff8c\uff8d\uff8e\uff8f\uff90\uff91\uff92\uff93\uff94\uff95\uff96" +
    "\uff97\uff98\uff99\uff9a\uff9b\uff9c\uff9d\uff9e\uff9f";
  var FULL_KANA = "\u3002\u300c\u300d\u3001\u30fb\u30f2\u30a1\u30a3\u30a5\u30a7\u30a9\u30e3" +
    "\u30e5\u30e7\u30c3\u30fc\u30a2\u30a4\u30a6\u30a8\u30aa\u30ab\u30ad\u30af\u30b1\u30b3" +
    "\u30b5\u30b7\u30b9\u30bb\u30bd\u30bf\u30c1\u30c4\u30c6\u30c8\u30ca\u30cb\u30cc\u30cd" +
    "\u30ce\u30cf\u30d2\u30d5\u30d8\u30db\u30de\u30df\u30e0\u30e1\u30e2\u30e4\u30e6\u30e8" +
    "\u30e9\u30ea\u30eb\u30ec\u30ed\u30ef\u30f3\u309b\u309c";
  function fold(text) {
    var out = "";
    for (var i = 0; i < text.length; i++) {
      var c = text.charCodeAt(i);
      if (c >= 0x41 && c <= 0x5a) out += String.fromCharCode(c + 0x20);
      else if (c >= 0xff21 && c <= 0xff3a) out += String.fromCharCode(c - 0xff21 + 0x61);
      else if (c >= 0xff41 && c <= 0xff5a) out += String.fromCharCode(c - 0xff41 + 0x61);
      else if (c >= 0xff10 && c <= 0xff19) out += String.fromCharCode(c - 0xff10 + 0x30);
      else if (c >= 0xff61 && c <= 0xff9f) {
        var kana = FULL_KANA.charAt(HALF_KANA.indexOf(text.charAt(i)));
        var mark = i + 1 < text.length ? text.charCodeAt(i + 1) : 0;
        if (mark === 0xff9e || mark === 0xff9f) {
          var joined = (kana + (mark === 0xff9e ? "\u3099" : "\u309a")).normalize("NFC");
          if (joined.length === 1) { kana = joined; i++; }
        }
        out += kana;
      } else out += text.charAt(i);
    }
    return out;
  }

  var form = document.getElementById("search");
  var results = document.getElementById("results");
  var folded = null;
  function loadIndex(done) {
    if (window.BRISCA_SEARCH) return done();
    var script = document.createElement("script");
    script.src = form.getAttribute("data-index");
    script.onload = done;
    document.head.appendChild(script);
  }
  function search(query) {
    var words = fold(query).split(/[ \u3000]+/).filter(function (w) { return w.length > 0; });
    if (words.length === 0) return;
    loadIndex(function () {
      var pages = window.BRISCA_SEARCH || [];
      if (!folded) folded = pages.map(function (p) { return fold(p[2] + "\n" + p[3]); });
      results.textContent = "";
      var list = document.createElement("ul");
      var found = 0;
      for (var i = 0; i < pages.length; i++) {
        var text = folded[i];
        if (!words.every(function (w) { return text.indexOf(w) >= 0; })) continue;
        var item = document.createElement("li");
        var link = document.createElement("a");
        link.href = pages[i][0];
        link.className = "hit";
        link.textContent = pages[i][1] === "" ? "\u76ee\u6b21" : pages[i][1];
        item.appendChild(link);
        item.appendChild(document.createTextNode("\u3000" + pages[i][2]));
        list.appendChild(item);
        found++;
      }
      var heading = document.createElement("p");
      heading.id = "hits";
      heading.textContent = "\u300c" + query + "\u300d " + found + "\u30da\u30fc\u30b8";
      results.appendChild(heading);
      results.appendChild(list);
      results.hidden = false;
    });
  }
  if (form && results) {
    form.hidden = false;
    form.addEventListener("submit", function (e) {
      e.preventDefault();
      search(form.elements.q.value);
    });
  }
})();
)JS";
  // Folding lowercases A-Z and full-width letters to a-z, turns full-width digits into 0-9, and
  // replaces each half-width kana with the character at the same index of the full-width table. A
  // following voiced mark is joined only if NFC gives one character. A page matches when its
  // folded text contains every query word, and the folded index is built once and cached.
  return kJs;
}

}  // namespace brisca::publish
