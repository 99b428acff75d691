/*
 * Reads the server's options from JSON and decides which kind of game data text a document is.
 * applySettings stores the file patterns, the analysis options and the wait before diagnostics.
 * documentKindOf then tries the language id, the fixed file names and those patterns in turn,
 * matching against the path that uriPath decodes from the URI.
 */
#include "editors/gamedata-ls/settings.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

std::string lowerCase(std::string text) {
  for (char& c : text) {
    // Only ASCII letters change, whatever the locale; the bytes of other characters stay as they
    // are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a URI with its %-escapes undone ("file:///a/b%20c" gives "/a/b c").
std::string uriPath(const std::string& uri) {
  std::string path;
  // "scheme://authority/path", or "scheme:path" (untitled:npc.txt).
  std::size_t start = uri.find("://");
  if (start != std::string::npos) {
    start = uri.find('/', start + 3) == std::string::npos ? uri.size() : uri.find('/', start + 3);
  } else {
    start = uri.find(':') == std::string::npos ? 0 : uri.find(':') + 1;
  }
  for (std::size_t i = start; i < uri.size(); ++i) {
    // An escape that is cut off or has other than hex digits is kept as it stands. "%20" gives 2 *
    // 16 + 0 = 32, a space.
    if (uri[i] == '%' && i + 2 < uri.size() && hexDigit(uri[i + 1]) >= 0 &&
        hexDigit(uri[i + 2]) >= 0) {
      path += static_cast<char>(hexDigit(uri[i + 1]) * 16 + hexDigit(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

DocumentKind kindOfName(const std::string& name) {
  if (name == "npc") return DocumentKind::npc;
  if (name == "wep") return DocumentKind::wep;
  if (name == "arm") return DocumentKind::arm;
  return DocumentKind::none;
}

}  // namespace

bool globMatches(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.size() >= 2 && pattern[0] == '*' && pattern[1] == '*') {
    std::string_view rest = pattern.substr(2);
    if (!rest.empty() && rest[0] == '/') rest = rest.substr(1);
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (globMatches(rest, text.substr(i))) return true;
    }
    return false;
  }
  if (pattern[0] == '*') {
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (globMatches(pattern.substr(1), text.substr(i))) return true;
      if (i < text.size() && text[i] == '/') break;
    }
    return false;
  }
  if (text.empty()) return false;
  if (pattern[0] == '?' ? text[0] == '/' : pattern[0] != text[0]) return false;
  return globMatches(pattern.substr(1), text.substr(1));
}

void applySettings(ServerSettings& settings, const json& options) {
  if (!options.is_object()) return;
  const auto nested = options.find("gamedata");
  // The nested object is applied first, so a value standing directly in options wins over the same
  // one under "gamedata".
  if (nested != options.end() && nested->is_object()) applySettings(settings, *nested);
  const auto files = options.find("files");
  if (files != options.end() && files->is_object()) {
    // A new files object replaces the old list as a whole. The library iterates keys in sorted
    // order, and that order decides which of two matching patterns comes first.
    settings.files.clear();
    for (auto entry = files->begin(); entry != files->end(); ++entry) {
      if (!entry.value().is_string()) continue;
      const DocumentKind kind = kindOfName(entry.value().get<std::string>());
      if (kind != DocumentKind::none) settings.files.emplace_back(entry.key(), kind);
    }
  }
  const auto utf8 = options.find("utf8");
  if (utf8 != options.end() && utf8->is_boolean()) settings.analysis.utf8 = utf8->get<bool>();
  const auto debounce = options.find("debounceMilliseconds");
  if (debounce != options.end() && debounce->is_number_integer()) {
    const std::int64_t ms = debounce->get<std::int64_t>();
    // A value outside 0 to 60000 changes nothing. 0 is a setting too: it turns the wait off even
    // for slow documents.
    if (ms >= 0 && ms <= 60000) {
      settings.debounce = std::chrono::milliseconds(ms);
      settings.debounceSet = true;
    }
  }
}

DocumentKind documentKindOf(const ServerSettings& settings, const std::string& uri,
                            const std::string& languageId) {
  if (languageId.rfind("gamedata-", 0) == 0) {
    // 9 is the length of "gamedata-". An unknown name behind it falls through to the file name.
    const DocumentKind named = kindOfName(languageId.substr(9));
    if (named != DocumentKind::none) return named;
  }
  const std::string path = uriPath(uri);
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string lower = lowerCase(name);
  if (lower == "npc.txt") return DocumentKind::npc;
  if (lower == "wep.txt") return DocumentKind::wep;
  if (lower == "arm.txt") return DocumentKind::arm;
  for (const auto& [pattern, kind] : settings.files) {
    if (pattern.find('/') == std::string::npos) {
      if (globMatches(pattern, name)) return kind;
    } else {
      for (std::size_t i = 0; i < path.size(); ++i) {
        if ((i == 0 || path[i - 1] == '/') && globMatches(pattern, path.substr(i))) return kind;
      }
    }
  }
  return DocumentKind::none;
}
