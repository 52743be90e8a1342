/*
 * Checks the path from a request to the content of a built-in file: the URL is cut and decoded,
 * the path is looked up with the index document as fallback, and the Brotli data is unpacked. A
 * small table compressed in the test stands in for the real one. The MIME type is chosen by the
 * file's extension.
 */
#include "platform/embedded_files.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/mime_type.h"

namespace kestry::platform {
namespace {

// Owns the compressed bytes that its rows point to, so a Table must outlive the EmbeddedFiles made
// from it.
class Table {
 public:
  void add(std::string_view path, const std::string& content) {
    std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
    // The encoder takes size as the room in the buffer and sets it to the number of bytes written,
    // to which the buffer is then cut.
    size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                      reinterpret_cast<const uint8_t*>(content.data()), &size,
                                      out.data()));
    out.resize(size);
    auto& bytes = blobs_.emplace_back(std::move(out));
    auto& name = names_.emplace_back(path);
    files_.push_back(
        {name, mime_type_for_path(name), "", bytes.data(), bytes.size(), content.size()});
  }
  std::vector<EmbeddedFile>& files() { return files_; }

 private:
  // A deque doesn't move its elements when it grows at the end, so pointers to earlier entries
  // stay valid as files are added.
  std::deque<std::vector<uint8_t>> blobs_;
  std::deque<std::string> names_;
  std::vector<EmbeddedFile> files_;
};

TEST(EmbeddedFiles, ServesFilesAndFallsBackToTheIndexDocument) {
  Table table;
  table.add("/index.html", "<p>index</p>");
  table.add("/_app/immutable/entry/start.js", "start()");
  table.add("/empty.txt", "");
  EmbeddedFiles files(table.files());

  EXPECT_EQ(files.resolve("/_app/immutable/entry/start.js")->path,
            "/_app/immutable/entry/start.js");
  // Even a missing path with an extension gets the index document, not just page routes.
  for (auto path : {"/", "", "/splash", "/no/such/file.js", "/index.html"}) {
    ASSERT_NE(files.resolve(path), nullptr) << path;
    EXPECT_EQ(files.resolve(path)->path, "/index.html") << path;
  }
  EXPECT_EQ(*decompress(*files.resolve("/splash")), "<p>index</p>");
  // An empty file unpacks to an empty text, which is a result and not an error.
  EXPECT_EQ(*decompress(*files.find("/empty.txt")), "");
}

TEST(EmbeddedFiles, WithoutAnIndexAMissingPathResolvesToNothing) {
  Table table;
  table.add("/a.css", "p{}");
  EmbeddedFiles files(table.files());
  EXPECT_EQ(files.resolve("/b.css"), nullptr);
}

TEST(EmbeddedFiles, DamagedBytesAreAnError) {
  Table table;
  table.add("/a.txt", std::string(1000, 'a'));
  auto file = table.files()[0];
  // The stream is intact and unpacks to 1000 bytes, so the wrong size in the row is enough to make
  // it fail.
  file.size = 999;
  EXPECT_FALSE(decompress(file));
  const unsigned char junk[] = {0xff, 0xff, 0xff};
  file.compressed = junk;
  file.compressed_size = sizeof junk;
  EXPECT_FALSE(decompress(file));
}

TEST(RequestFilePath, DropsQueryAndFragmentAndDecodes) {
  EXPECT_EQ(request_file_path("/fonts/a%20b.woff2?v=1#x"), "/fonts/a b.woff2");
  // A "%" without two hex digits after it stays as it is.
  EXPECT_EQ(request_file_path("/100%"), "/100%");
  EXPECT_EQ(request_file_path("/%zz"), "/%zz");
  EXPECT_EQ(request_file_path(""), "/");
  EXPECT_EQ(request_file_path("index.html"), "/index.html");
}

TEST(MimeType, ByExtension) {
  EXPECT_EQ(mime_type_for_path("/index.html"), "text/html");
  EXPECT_EQ(mime_type_for_path("/_app/x.JS"), "text/javascript");
  EXPECT_EQ(mime_type_for_path("/a.css"), "text/css");
  EXPECT_EQ(mime_type_for_path("/f/k.woff2"), "font/woff2");
  EXPECT_EQ(mime_type_for_path("/kestry.svg"), "image/svg+xml");
  // A dot in a directory name is no extension, and neither is one at the very end.
  EXPECT_EQ(mime_type_for_path("/.hidden/noext"), "application/octet-stream");
  EXPECT_EQ(mime_type_for_path("/a."), "application/octet-stream");
}

}  // namespace
}  // namespace kestry::platform
