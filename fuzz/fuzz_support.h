#pragma once
// What the harnesses share: a private folder per process, and files written into it, so
// each reader is fed through the same path the game reads it by.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bs::fuzz {

inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "bankshot-fuzz-XXXXXX").string();
    if (!::mkdtemp(t.data())) std::abort();
    return t;
  }();
  return dir;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

// Empties a folder the reader may have written to (files moved aside, temporaries).
inline void ClearDir(const std::string& dir) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    std::filesystem::remove_all(e.path(), ec);
}

// The real content, with a folder "fuzz" for the input and two more scenes in the list:
// "Fuzz" (fuzz/scene.json) and "FuzzTemplates" (a scene that reads fuzz/templates.json).
inline const std::string& FuzzContentDir() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    const std::string d = ScratchDir() + "/content";
    fs::create_directories(d + "/fuzz");
    for (const auto& e : fs::directory_iterator(BANKSHOT_CONTENT_DIR))
      if (e.path().filename() != "scenes.json")
        fs::create_symlink(e.path(), d + "/" + e.path().filename().string());
    std::ifstream in(std::string(BANKSHOT_CONTENT_DIR) + "/scenes.json");
    std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = list.rfind(']');
    if (end == std::string::npos) std::abort();
    list.insert(end, R"(, {"index": 200, "name": "Fuzz", "file": "fuzz/scene.json"},
      {"index": 201, "name": "FuzzTemplates", "file": "fuzz/template_scene.json"})");
    std::ofstream(d + "/scenes.json") << list;
    std::ofstream(d + "/fuzz/template_scene.json")
        << R"({"templates": ["fuzz/templates.json"], "objects": []})";
    return d;
  }();
  return dir;
}

// Removes the scratch folder when the process ends normally. It names the folder first,
// so that the folder's name outlives it.
struct ScratchCleanup {
  ScratchCleanup() { ScratchDir(); }
  ~ScratchCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(), ec);
  }
};

}  // namespace bs::fuzz
