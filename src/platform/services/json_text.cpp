#include "platform/services/json_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/services/text.h"

namespace bs {
namespace {

using Json = nlohmann::json;

// Builds the document with the library's own DOM builder but keeps the error
// message instead of throwing it.
class MessageKeepingSax {
 public:
  explicit MessageKeepingSax(Json& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) {
    return dom_.number_float(v, s);
  }
  bool string(Json::string_t& v) { return dom_.string(v); }
  bool binary(Json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return Deeper() && dom_.start_object(n); }
  bool key(Json::string_t& v) { return dom_.key(v); }
  bool end_object() { return --depth_, dom_.end_object(); }
  bool start_array(std::size_t n) { return Deeper() && dom_.start_array(n); }
  bool end_array() { return --depth_, dom_.end_array(); }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    message_ = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag; keep the readable part.
    const std::size_t tagEnd = message_.find("] ");
    if (message_.rfind("[json.exception", 0) == 0 && tagEnd != std::string::npos) {
      message_.erase(0, tagEnd + 2);
    }
    return false;
  }

  const std::string& Message() const { return message_; }
  bool TooDeep() const { return tooDeep_; }

 private:
  bool Deeper() {
    if (++depth_ <= kMaxJsonDepth) return true;
    tooDeep_ = true;
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::string message_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

// Where the first bracket past the depth limit opens. Only called once the parser has
// stopped there, so the text up to that point is good JSON and strings are well formed.
std::string TooDeepAt(const std::string& text) {
  int depth = 0, line = 1, column = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    ++column;
    if (c == '\n') line++, column = 0;
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') inString = true;
    if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) break;
    }
    if (c == ']' || c == '}') --depth;
  }
  return "at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// "16 MiB", or bytes when that is not a whole number of them.
std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

bool ParseJsonText(const std::string& text, nlohmann::json* out, std::string* error) {
  Json root;
  MessageKeepingSax sax(root);
  const bool ok = Json::sax_parse(text, &sax);
  if (!ok) {
    if (error) {
      if (sax.TooDeep())
        *error = "arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) +
                 " levels " + TooDeepAt(text);
      else
        *error = sax.Message().empty() ? "not valid JSON" : sax.Message();
    }
    return false;
  }
  *out = std::move(root);
  return true;
}

std::shared_ptr<const nlohmann::json> ParseJsonTextShared(const std::string& text,
                                                          std::string* error) {
  // Bounded: past this much text the cache starts again, so a long run never hoards.
  constexpr size_t kMaxCachedBytes = 32u << 20;
  // Each thread looks in its own table first: the level tools' threads load scenes side by
  // side, and a shared table's lock, taken for every file of every load, made them queue.
  using Table = std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>>;
  constexpr size_t kMaxThreadBytes = 4u << 20;
  thread_local Table mine;
  thread_local size_t mineBytes = 0;
  if (auto it = mine.find(text); it != mine.end()) return it->second;
  auto keep = [&](const std::shared_ptr<const nlohmann::json>& doc) {
    if (mineBytes + text.size() > kMaxThreadBytes) {
      mine.clear();
      mineBytes = 0;
    }
    if (mine.emplace(text, doc).second) mineBytes += text.size();
    return doc;
  };
  static std::mutex mutex;
  static Table parsed;
  static size_t cachedBytes = 0;
  std::shared_ptr<const nlohmann::json> found;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = parsed.find(text); it != parsed.end()) found = it->second;
  }
  if (found) return keep(found);
  auto doc = std::make_shared<nlohmann::json>();
  if (!ParseJsonText(text, doc.get(), error)) return nullptr;
  std::shared_ptr<const nlohmann::json> shared = std::move(doc);
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (cachedBytes + text.size() > kMaxCachedBytes) {
      parsed.clear();
      cachedBytes = 0;
    }
    if (parsed.emplace(text, shared).second) cachedBytes += text.size();
  }
  return keep(shared);
}

bool ReadTextFile(const std::string& path, std::string* text, bool* missing, std::string* error,
                  std::size_t maxBytes) {
  if (missing) *missing = false;
  // Non-blocking, so that opening a FIFO with no writer returns at once; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // A path through a plain file (ENOTDIR) names nothing, just like a missing file.
    if (missing) *missing = errno == ENOENT || errno == ENOTDIR;
    if (error) *error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    if (error) *error = std::string("cannot read: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                     : "something else";
    if (error) *error = std::string("cannot read: it is ") + kind + ", not a regular file";
    ::close(fd);
    return false;
  }
  const auto tooLarge = [&] {
    if (error) *error = "cannot read: larger than " + SizeText(maxBytes);
    ::close(fd);
    return false;
  };
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();
  text->clear();
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = std::string("cannot read: ") + std::strerror(errno);
      ::close(fd);
      return false;
    }
    // The size it had when opened is no promise: a file may grow while it is read.
    if (static_cast<std::size_t>(n) > maxBytes - text->size()) return tooLarge();
    text->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool ReadNamedFile(const std::string& path, std::string* text, std::string* error) {
  bool missing = false;
  std::string why;
  if (ReadTextFile(path, text, &missing, &why, kMaxNamedFileBytes)) return true;
  if (error) *error = path + ": " + (missing ? "file not found" : why);
  return false;
}

std::string JsonExcerpt(const Json& value, std::size_t maxBytes) {
  return Excerpt(ValidUtf8(value.dump(-1, ' ', false, Json::error_handler_t::replace)), maxBytes);
}

}  // namespace bs
