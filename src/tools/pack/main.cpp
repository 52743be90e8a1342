// kestry-pack --input <web build folder> --cpp <table.cpp> --blob <data.bin> [--quality N]
//
// Writes the files of the input folder (those its pack-manifest.json lists, when it has one;
// else every regular file below it), compressed with brotli, one after the other into the blob, and
// a C++ source that embeds the blob (with the assembler's .incbin) and defines the table of
// embedded files: path, content type, content-security policy of each HTML document (its inline
// scripts' SHA-256 digests added), offsets and sizes. The output is written only when it changed,
// so an unchanged front end rebuilds nothing.
#include <brotli/encode.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/content_policy.h"
#include "platform/mime_type.h"
#include "platform/pack_manifest.h"

namespace fs = std::filesystem;

namespace {

struct Packed {
  std::string path;
  std::string mime_type;
  std::string policy;
  size_t offset = 0;
  size_t compressed_size = 0;
  size_t size = 0;
};

bool read_file(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Replaces `path` only when its content differs.
bool write_if_changed(const fs::path& path, const std::string& content) {
  std::string existing;
  if (read_file(path, existing) && existing == content) return true;
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  return !ec;
}

// A C++ string literal; octal escapes cannot run into the characters after them.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    }
  }
  return out + "\"";
}

// A path for the assembler's .incbin, inside double quotes.
std::string assembler_path(const fs::path& path) {
  std::string out;
  for (char c : fs::absolute(path).string()) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::vector<fs::path> files_below(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Packs a web build folder into the embedded file table"};
  fs::path input, cpp_out, blob_out;
  int quality = 11;
  cli.add_option("--input", input, "web build folder")->required();
  cli.add_option("--cpp", cpp_out, "generated table source")->required();
  cli.add_option("--blob", blob_out, "generated data blob")->required();
  cli.add_option("--quality", quality, "brotli quality, 0 to 11");
  CLI11_PARSE(cli, argc, argv);

  if (!fs::is_directory(input)) {
    std::cerr << "[kestry-pack] not a folder: " << input << '\n';
    return 1;
  }

  std::vector<fs::path> files;
  std::optional<kestry::platform::PackManifest> manifest;
  fs::path manifest_path = input / kestry::platform::kPackManifestName;
  if (fs::exists(manifest_path)) {
    std::string text;
    auto read = read_file(manifest_path, text) ? kestry::platform::read_pack_manifest(text)
                                               : kestry::Result<kestry::platform::PackManifest>(
                                                     kestry::fail("cannot read the pack manifest"));
    if (!read) {
      std::cerr << "[kestry-pack] " << read.message() << '\n';
      return 1;
    }
    manifest = std::move(*read);
    for (const auto& name : manifest->files) files.push_back(input / name);
  } else {
    files = files_below(input);
  }

  std::string blob;
  std::vector<Packed> table;
  std::vector<std::string> digests;
  for (const auto& file : files) {
    std::string content;
    if (!read_file(file, content)) {
      std::cerr << "[kestry-pack] cannot read " << file << '\n';
      return 1;
    }
    Packed packed;
    packed.path = "/" + fs::relative(file, input).generic_string();
    packed.mime_type = std::string(kestry::platform::mime_type_for_path(packed.path));
    if (packed.mime_type == "text/html") {
      packed.policy = kestry::platform::content_security_policy_for_html(content);
      for (auto script : kestry::platform::inline_scripts(content)) {
        digests.push_back(kestry::platform::script_digest_source(script));
      }
    }
    std::string compressed(BrotliEncoderMaxCompressedSize(content.size()) + 64, '\0');
    size_t compressed_size = compressed.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                               reinterpret_cast<const uint8_t*>(content.data()), &compressed_size,
                               reinterpret_cast<uint8_t*>(compressed.data()))) {
      std::cerr << "[kestry-pack] cannot compress " << file << '\n';
      return 1;
    }
    packed.offset = blob.size();
    packed.compressed_size = compressed_size;
    packed.size = content.size();
    blob.append(compressed.data(), compressed_size);
    table.push_back(std::move(packed));
  }

  if (manifest) {
    if (auto same = kestry::platform::check_script_hashes(*manifest, digests); !same) {
      std::cerr << "[kestry-pack] " << same.message() << '\n';
      return 1;
    }
  }

  std::ostringstream cpp;
  cpp << "// Generated by kestry-pack from the web build folder. Do not edit.\n"
      << "#include \"shell/packed_files.h\"\n\n"
      << "// " << blob.size() << " bytes in " << table.size() << " files; content digest "
      << std::hash<std::string>{}(blob) << "\n"
      << "asm(\".section .rodata\\n\"\n"
      << "    \".balign 16\\n\"\n"
      << "    \".globl kestry_packed_blob\\n\"\n"
      << "    \".hidden kestry_packed_blob\\n\"\n"
      << "    \"kestry_packed_blob:\\n\"\n"
      << "    \".incbin \\\"" << assembler_path(blob_out) << "\\\"\\n\"\n"
      << "    \".byte 0\\n\"\n"
      << "    \".previous\\n\");\n\n"
      << "extern \"C\" const unsigned char kestry_packed_blob[];\n\n"
      << "namespace kestry::shell {\n"
      << "namespace {\n\n"
      << "const platform::EmbeddedFile kFiles[] = {\n";
  for (const auto& f : table) {
    cpp << "    {" << literal(f.path) << ", " << literal(f.mime_type) << ", " << literal(f.policy)
        << ", kestry_packed_blob + " << f.offset << ", " << f.compressed_size << ", " << f.size
        << "},\n";
  }
  if (table.empty()) cpp << "    {\"\", \"\", \"\", kestry_packed_blob, 0, 0},\n";
  cpp << "};\n\n"
      << "}  // namespace\n\n"
      << "std::span<const platform::EmbeddedFile> packed_files() {\n"
      << "  return std::span<const platform::EmbeddedFile>(kFiles, " << table.size() << ");\n"
      << "}\n\n"
      << "}  // namespace kestry::shell\n";

  if (!write_if_changed(blob_out, blob) || !write_if_changed(cpp_out, cpp.str())) {
    std::cerr << "[kestry-pack] cannot write the output\n";
    return 1;
  }
  return 0;
}
