// The plain text that goes into the full-text index.
#include <gtest/gtest.h>

#include "format/index_text.h"

namespace kestry::format {
namespace {

TEST(IndexText, StripsImagesReferencesTagsAndEntities) {
  // A reference is removed only with 64 lower-case hexadecimal digits after its prefix; 63 digits
  // or upper-case ones leave it in the text.
  const std::string hash(64, 'a');
  struct Case {
    std::string input;
    std::string expected;
  };
  // A tag becomes one space so that words on both sides stay apart, while images and references
  // vanish without one. Tags go before entities are decoded, so "&lt;b&gt;" survives as "<b>".
  // "&amp;lt;" ends as "<" because "&amp;" is decoded ahead of "&lt;".
  const Case cases[] = {
      {"", ""},
      {"<p>a</p><p>b</p>", " a  b "},
      {"x<img src=\"data:image/png;base64,iVBOR+/w==\">y", "x y"},
      {"see data:image/svg+xml;base64,PHN2Zz4= here", "see  here"},
      {"data:image/png;base64,", "data:image/png;base64,"},  // no data: not an image
      {"data:image/;base64,AAAA", "data:image/;base64,AAAA"},
      {"data:image/png;base64,AA AA", " AA"},
      {"ref blob_ref:" + hash + " end", "ref  end"},
      {"blob_ref:" + hash + "ff", "ff"},  // exactly 64 digits go
      {"blob_ref:" + std::string(63, 'a') + "Z", "blob_ref:" + std::string(63, 'a') + "Z"},
      {"blob_ref:" + std::string(64, 'A'), "blob_ref:" + std::string(64, 'A')},
      {"&lt;b&gt; &quot;q&quot; &apos;s&apos; a&nbsp;b", "<b> \"q\" 's' a b"},
      {"&amp;lt;", "<"},
      {"&amp;amp;", "&amp;"},
      {"a <> b", "a <> b"},
      {"a < b", "a < b"},
      {"1 < 2 and 3 > 2", "1   2"},
      {"<a\nhref=x>link</a>", " link "},
      {"  keep  spacing  ", "  keep  spacing  "},
  };
  for (const Case& c : cases) EXPECT_EQ(strip_page_text_for_index(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace kestry::format
