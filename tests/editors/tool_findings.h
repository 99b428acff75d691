#pragma once

// The findings of a real tool's --check --diagnostics=json on a file, placed where the server
// must show them: on the editor's lines of the file's bytes (in code page 437, one character a
// byte), and the server's published diagnostics in the same form, for comparing.

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shop/shop_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

using nlohmann::json;

// Where the tools' reader puts a line and column, as a byte offset of the file: the first line
// end decides between CR (CR LF, and CR alone) and LF (LF, CR LF, and CR alone with a warning); a
// Ctrl-Z ends the text; a byte-order mark is passed over.
struct ReaderLines {
  std::vector<std::size_t> starts;
  std::vector<std::size_t> ends;
  std::size_t textEnd = 0;
};

inline ReaderLines readerLines(const std::string& bytes) {
  ReaderLines lines;
  std::size_t at = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  const std::size_t end = std::min(bytes.find('\x1A', at), bytes.size());
  lines.textEnd = end;
  char rule = 0;
  std::size_t start = at;
  while (at < end) {
    const char c = bytes[at];
    if (c == '\r' || (c == '\n' && rule != '\r')) {
      if (rule == 0) rule = c;
      lines.starts.push_back(start);
      lines.ends.push_back(at);
      at += c == '\r' && at + 1 < end && bytes[at + 1] == '\n' ? 2 : 1;
      start = at;
    } else {
      ++at;
    }
  }
  if (start < end) {
    lines.starts.push_back(start);
    lines.ends.push_back(end);
  }
  return lines;
}

inline std::size_t offsetOfFinding(const ReaderLines& lines, std::size_t line, std::size_t column) {
  if (line == 0 || line > lines.starts.size()) return lines.textEnd;
  const std::size_t at = lines.starts[line - 1] + (column == 0 ? 0 : column - 1);
  return std::min(at, lines.ends[line - 1]);
}

// The editor's line and character of a byte offset: its lines end at LF, CR LF and CR, and each
// byte of the code page is one character.
inline json editorPosition(const std::string& bytes, std::size_t offset) {
  std::size_t line = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
      ++line;
      start = i + 1;
    }
  }
  return json{{"line", line}, {"character", offset - start}};
}

struct Kind {
  const char* name;  // of the text
  std::string program;
  const ShopSettings* shop;
};

inline std::vector<json> toolFindings(const Kind& kind, const std::string& bytes) {
  TempDir game;
  writeFile(game / kind.name, bytes);
  RunOptions options = optionsIn(game.path());
  options.arguments = {"--check", "--diagnostics=json"};
  if (kind.shop != nullptr) {
    writeFile(game / "blank.dat", std::string(3 * std::size_t{kind.shop->recordSize}, '\0'));
    options.arguments.push_back("--data");
    options.arguments.push_back("blank.dat");
  }
  const ToolRun run = runTool(kind.program, options);
  std::vector<json> findings;
  std::size_t at = 0;
  while (at < run.err.size()) {
    const std::size_t end = run.err.find('\n', at);
    findings.push_back(json::parse(run.err.substr(at, end - at)));
    at = end == std::string::npos ? run.err.size() : end + 1;
  }
  return findings;
}

// The server's diagnostics that the tool's findings on bytes make.
inline json expectedDiagnostics(const std::vector<json>& findings, const std::string& bytes) {
  const ReaderLines lines = readerLines(bytes);
  json expected = json::array();
  for (const json& finding : findings) {
    json one{{"start",
              editorPosition(bytes, offsetOfFinding(lines, finding["line"], finding["column"]))},
             {"severity", finding["severity"] == "error" ? 1 : 2},
             {"code", finding["code"]},
             {"message", finding["message"]}};
    json related = json::array();
    for (const json& place : finding.value("related", json::array())) {
      related.push_back(
          json{{"line", editorPosition(bytes, offsetOfFinding(lines, place["line"], 1))["line"]},
               {"message", place["message"]}});
    }
    one["related"] = related;
    expected.push_back(one);
  }
  return expected;
}

inline json publishedDiagnostics(const json& diagnostics) {
  json shown = json::array();
  for (const json& d : diagnostics) {
    json related = json::array();
    for (const json& place : d.value("relatedInformation", json::array())) {
      related.push_back(json{{"line", place["location"]["range"]["start"]["line"]},
                             {"message", place["message"]}});
    }
    shown.push_back(json{{"start", d["range"]["start"]},
                         {"severity", d["severity"]},
                         {"code", d["code"]},
                         {"message", d["message"]},
                         {"related", related}});
  }
  return shown;
}
