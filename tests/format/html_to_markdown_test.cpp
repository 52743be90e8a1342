/*
 * Checks the conversion of an old editor's HTML to Markdown, and the detection that decides
 * whether a text is such HTML at all. html_to_markdown must rewrite elements that have a Markdown
 * form, leave tags such as lists in place, and return JSON, plain text and existing Markdown
 * unchanged. The detectors are also called directly, on texts close to the line between old HTML
 * and the current editor's own blocks.
 */
#include "format/html_to_markdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestry::format {
namespace {

struct Case {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(HtmlToMarkdown, ConvertsTheElementsWithAMarkdownForm) {
  // An unclosed heading keeps its tag while the paragraph inside it is still converted, giving
  // "<h2>Bc". In CarriageReturns the end of the paragraph yields two line feeds and the source's
  // own line break a third, hence "a\n\n\nb"; the carriage returns go, and so do the breaks after
  // the last block.
  const std::vector<Case> cases = {
      {"HeadingAndStrong", "<h2>Plan</h2><p>Do <strong>this</strong></p>",
       "## Plan\n\nDo **this**"},
      {"CodeBlockEntities", "<pre><code>a &lt; b</code></pre>", "```\na < b\n```"},
      {"ListsStayHtml", "<p>x</p><ul><li><p>y</p></li></ul>", "x\n\n<ul><li>y\n\n</li></ul>"},
      {"MarksRulesAndBreaks",
       "<p><em>e</em> <i>i</i> <b>b</b> <s>s</s> <code>c</code></p><hr><p>x<br>y<br />z</p><hr />",
       "*e* *i* **b** ~~s~~ `c`\n\n---\n\nx\ny\nz\n\n---"},
      {"AllLevels", "<h1>a</h1><h6>f</h6><h3>c</h3>", "# a\n\n###### f\n\n### c"},
      {"UnclosedHeadingStopsItsLevel", "<h2>A</h2><h2>B<p>c</p>", "## A\n\n<h2>Bc"},
      {"HeadingWithAttributesStays", "<h1 id=\"x\">T</h1>", "<h1 id=\"x\">T</h1>"},
      {"CarriageReturns", "<p>a</p>\r\n<p>b\r</p>", "a\n\n\nb"},
      {"EntitiesOutsideCodeStay", "<p>a &amp; b&nbsp;c</p>", "a &amp; b&nbsp;c"},
      // Decoded code must not be taken for markup: neither as a further code block nor by the
      // paragraph and emphasis rules.
      {"DecodedTagsInCodeStayCode",
       "<pre><code>&lt;p&gt;&lt;b&gt;x&lt;/b&gt;&lt;/p&gt; &lt;pre&gt;y&lt;/pre&gt;</code></pre>"
       "<p>z</p>",
       "```\n<p><b>x</b></p> <pre>y</pre>\n```\n\nz"},
      {"LegacyEmptyParagraphBeforeText", "<p></p><p>Hello</p>", "Hello"},
  };
  for (const auto& c : cases) EXPECT_EQ(html_to_markdown(c.input), c.expected) << c.name;
}

TEST(HtmlToMarkdown, LeavesTextThatIsNotOldHtmlUnchanged) {
  // Each of these must come back exactly as given, even where it contains tags that the conversion
  // would rewrite in old HTML, such as the <strong> inside a column block.
  const std::vector<std::string> unchanged = {
      "",
      "plain text",
      "# Title\n\n**bold** <p>inline</p>",
      "<no closing bracket",
      "[{\"id\":\"a\",\"text\":\"<p>x</p>\"}]",
      "<p>{&quot;columns&quot;:[]}</p>",
      // The editor's own HTML blocks at the top of its Markdown.
      "<div data-type=\"column-group\" data-layout=\"2\" class=\"kestry-column-group layout-2\">\n"
      "<div data-type=\"column\" class=\"kestry-column\"><p>a <strong>b</strong></p></div>\n"
      "</div>\n\nAfter <p>",
      "<figure data-src=\"blob_ref:ab\" data-type=\"kestry-image\" class=\"kestry-image-figure\">\n"
      "<div class=\"kestry-image-container\"><img src=\"x\"></div>\n</figure>\n\n<p>cap</p>",
      "<p data-indent=\"2\" style=\"margin-left: 4rem;\">indented <em>x</em></p>\n\nnext",
      "<table data-table-style=\"banded\" class=\"kestry-table table-style-banded\">\n"
      "<tbody><tr><td><p>c</p></td></tr></tbody>\n</table>",
      "<div data-type='kestry-block-entity' data-entity-type=\"task\" data-id=\"t1\"></div>\n<p>",
      "<span data-type=\"kestry-inline-entity\" data-id=\"t2\"></span> buy <b>milk</b>",
      "  <p></p>\n\n<p></p>\n\nHello **x**",
      // Markdown opening with HTML the editor keeps as written.
      "<!-- TODO -->\n\nSome <b>text</b><br>\n\n<p>x</p>",
      "<details>\n<summary>More</summary>\n\n**body**\n\n</details>",
  };
  for (const auto& text : unchanged) EXPECT_EQ(html_to_markdown(text), text) << text;
}

TEST(HtmlToMarkdown, Detectors) {
  EXPECT_TRUE(is_json_page_content("  {\"a\": 1} "));
  // JSON is recognised inside a paragraph and with its quotes as entities: decoded, this reads ["a
  // & b"].
  EXPECT_TRUE(is_json_page_content("<p>[&quot;a &amp; b&quot;]</p>"));
  // An opening bracket is not enough; the content has to parse as JSON.
  EXPECT_FALSE(is_json_page_content("[not json]"));
  EXPECT_FALSE(is_json_page_content("{"));
  EXPECT_TRUE(looks_like_html(" <p>x</p>"));
  EXPECT_FALSE(looks_like_html("<"));
  EXPECT_FALSE(looks_like_html("x <p>"));
  // JSON in a paragraph is not HTML, although the text opens with one of the old editor's
  // elements.
  EXPECT_FALSE(looks_like_html("<p>[1]</p>"));
  // Only the old editor's elements make a text HTML; the editor's Markdown may open with any
  // other HTML, and with its own HTML blocks.
  EXPECT_TRUE(looks_like_html("<H2>Plan</H2>"));
  EXPECT_TRUE(looks_like_html("<ul><li>x</li></ul>"));
  EXPECT_TRUE(looks_like_html("<table>\n<tr><td>x</td></tr></table>"));
  EXPECT_FALSE(looks_like_html("<!-- TODO -->\n\nText"));
  EXPECT_FALSE(looks_like_html("<details>\n<summary>S</summary>\n\nbody\n\n</details>"));
  EXPECT_FALSE(looks_like_html("<kbd>Ctrl</kbd> and more"));
  // The whole element name has to match: "pref" merely begins like "p" and "pre".
  EXPECT_FALSE(looks_like_html("<pref>x</pref>"));
  // The line break after the empty paragraph marks an editor block. Followed directly by another
  // element, as in "<p></p><p>Hello</p>", the same paragraph is old HTML and gets converted.
  EXPECT_FALSE(looks_like_html("<p></p>\n\nx"));
  EXPECT_FALSE(looks_like_html("<p data-indent=\"1\" style=\"margin-left: 2rem;\">x</p>"));
  EXPECT_TRUE(starts_with_editor_html_block("<p></p>\r\nx"));
  EXPECT_FALSE(starts_with_editor_html_block("<p></p><p>x</p>"));
  // A class alone does not make a paragraph the editor's own, whereas data-indent does.
  EXPECT_FALSE(starts_with_editor_html_block("<p class=\"lead\">x</p>"));
  // The only ">" stands inside the quoted title, so it does not end the tag.
  EXPECT_FALSE(starts_with_editor_html_block("<p title=\"a>b\" data-type"));  // unfinished tag
}

}  // namespace
}  // namespace kestry::format
