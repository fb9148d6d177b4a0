#include "translator/project_file_edit.h"

#include <toml++/toml.h>

#include <algorithm>
#include <optional>

#include "translator/toml_text.h"

namespace zub {

namespace {

// A piece of the text replaced: bytes [begin, end) become `text`.
struct Edit {
  std::size_t begin;
  std::size_t end;
  std::string text;
};

// Byte places in the file's text from the line and column (counted in
// characters) that the TOML reader gives.
class Places {
 public:
  explicit Places(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') starts_.push_back(i + 1);
    newline_ = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  }

  const std::string& newline() const { return newline_; }

  std::size_t LineStart(std::size_t line) const {
    return line >= 1 && line <= starts_.size() ? starts_[line - 1] : text_.size();
  }

  // The start of the line after the one that holds `offset`.
  std::size_t NextLine(std::size_t offset) const {
    const std::size_t end = text_.find('\n', offset);
    return end == std::string_view::npos ? text_.size() : end + 1;
  }

  std::size_t Offset(const toml::source_position& position) const {
    std::size_t i = LineStart(position.line);
    for (std::size_t column = 1; column < position.column && i < text_.size(); ++column) {
      ++i;  // the rest of a UTF-8 sequence belongs to the same character
      while (i < text_.size() && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
  }

  // value := basic-string | literal-string | array | bare word (number, boolean)
  // The end of the value that starts at `i`.
  std::size_t ValueEnd(std::size_t i) const {
    const std::size_t n = text_.size();
    if (i >= n) return n;
    const char c = text_[i];
    if (c == '"' || c == '\'') {
      const std::string triple(3, c);
      if (text_.substr(i, 3) == triple) {
        const std::size_t close = text_.find(triple, i + 3);
        return close == std::string_view::npos ? n : close + 3;
      }
      for (std::size_t j = i + 1; j < n; ++j) {
        if (c == '"' && text_[j] == '\\') {
          ++j;
        } else if (text_[j] == c) {
          return j + 1;
        } else if (text_[j] == '\n') {
          return j;
        }
      }
      return n;
    }
    if (c == '[') {
      int depth = 0;
      for (std::size_t j = i; j < n;) {
        const char d = text_[j];
        if (d == '"' || d == '\'') {
          j = ValueEnd(j);
        } else if (d == '#') {
          j = NextLine(j);
        } else {
          if (d == '[') ++depth;
          if (d == ']' && --depth == 0) return j + 1;
          ++j;
        }
      }
      return n;
    }
    std::size_t j = i;
    while (j < n && std::string_view(" \t\r\n,#]}").find(text_[j]) == std::string_view::npos) ++j;
    return j;
  }

  // Where the value of `node` stands.
  std::pair<std::size_t, std::size_t> Span(const toml::node& node) const {
    const std::size_t begin = Offset(node.source().begin);
    return {begin, ValueEnd(begin)};
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
  std::string newline_;
};

std::vector<std::string> TargetNames(const ProjectFile& project) {
  std::vector<std::string> names;
  if (project.ti89) names.emplace_back("ti89");
  if (project.ti92p) names.emplace_back("ti92p");
  return names;
}

// A key and the value text it should have; `keep` when the file may keep
// its value (the same as the project's).
struct KeyValue {
  std::string key;
  std::string value;
  bool same;
  bool needed;  // must be written when the table lacks it
};

class Updater {
 public:
  Updater(std::string_view text, const ProjectFile& project)
      : text_(text), places_(text), project_(project) {}

  std::optional<std::string> Run() {
    // Checked first: the check refuses, before any parsing, a text whose
    // keys or brackets nest deep enough to exhaust the parser's stack.
    const ProjectFileResult old = ParseProjectFile(text_, "project");
    if (!old.ok()) return std::nullopt;
    toml::table top;
    try {
      top = toml::parse(text_);
    } catch (const toml::parse_error&) {
      return std::nullopt;
    }
    const ProjectFile& before = old.project;
    const ProjectFile& after = project_;

    std::vector<KeyValue> keys = {
        {"name", TomlString(after.name), before.name == after.name, true},
        {"comment", TomlString(after.comment), before.comment == after.comment, true},
        {"targets", TomlStringList(TargetNames(after)),
         before.ti89 == after.ti89 && before.ti92p == after.ti92p, true},
        {"modules", TomlStringList(after.modules), before.modules == after.modules, true},
        {"output", TomlString(after.output), before.output == after.output, !after.output.empty()},
    };
    // The top-level keys end where the first table starts.
    std::size_t topEnd = 0;
    for (const auto& [key, node] : top)
      if (!node.is_array_of_tables())
        topEnd = std::max(topEnd, places_.NextLine(places_.Span(node).second - 1));
    std::string added;
    for (const KeyValue& kv : keys) {
      const toml::node* node = top.get(kv.key);
      if (!node) {
        if (kv.needed && !kv.same) added += kv.key + " = " + kv.value + places_.newline();
        continue;
      }
      if (kv.same) continue;
      const auto [begin, end] = places_.Span(*node);
      if (kv.key == "output" && after.output.empty()) {
        // No output key: the executables go beside the project file.
        edits_.push_back({places_.LineStart(node->source().begin.line), places_.NextLine(end - 1), ""});
      } else {
        edits_.push_back({begin, end, kv.value});
      }
    }
    if (!added.empty()) {
      if (topEnd > 0 && text_[topEnd - 1] != '\n') added = places_.newline() + added;
      edits_.push_back({topEnd, topEnd, added});
    }

    std::vector<std::vector<KeyValue>> tiles, bitmaps;
    std::vector<long> tileLines, bitmapLines;
    for (const ProjectTile& tile : after.tiles) {
      tiles.push_back({{"name", TomlString(tile.name), false, true},
                       {"size", std::to_string(tile.size), false, true},
                       {"image", TomlString(tile.image), false, true}});
      tileLines.push_back(tile.line);
    }
    for (const ProjectBitmap& bitmap : after.bitmaps) {
      bitmaps.push_back(
          {{"name", TomlString(bitmap.name), false, true}, {"image", TomlString(bitmap.image), false, true}});
      bitmapLines.push_back(bitmap.line);
    }
    if (!Items(top, "tile", tiles, tileLines) || !Items(top, "bitmap", bitmaps, bitmapLines))
      return std::nullopt;

    std::sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) {
      return a.begin != b.begin ? a.begin > b.begin : a.end > b.end;
    });
    std::string result(text_);
    std::size_t limit = result.size();
    for (const Edit& edit : edits_) {
      if (edit.end > limit) return std::nullopt;  // overlapping edits: not expected
      result.replace(edit.begin, edit.end - edit.begin, edit.text);
      limit = edit.begin;
    }
    return result;
  }

 private:
  // The [[kind]] tables: those of the file that `lines` names again keep
  // their place, with their changed values rewritten; the others go; the
  // new ones (line 0) follow the last table of that kind.
  bool Items(const toml::table& top, const std::string& kind, const std::vector<std::vector<KeyValue>>& items,
             const std::vector<long>& lines) {
    std::vector<const toml::table*> tables;
    if (const toml::array* list = top.get_as<toml::array>(kind))
      for (const auto& entry : *list)
        if (const auto* table = entry.as_table()) tables.push_back(table);

    std::vector<bool> kept(tables.size(), false);
    std::size_t next = 0;  // tables keep their order
    bool sawNew = false;
    std::size_t kindEnd = 0;
    for (const toml::table* table : tables) kindEnd = std::max(kindEnd, TableEnd(*table));
    std::string added;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (lines[i] == 0) {
        sawNew = true;
        added += places_.newline() + "[[" + kind + "]]" + places_.newline();
        for (const KeyValue& kv : items[i]) added += kv.key + " = " + kv.value + places_.newline();
        continue;
      }
      if (sawNew) return false;
      std::size_t k = next;
      while (k < tables.size() && static_cast<long>(tables[k]->source().begin.line) != lines[i]) ++k;
      if (k == tables.size()) return false;
      kept[k] = true;
      next = k + 1;
      Update(*tables[k], items[i]);
    }
    for (std::size_t k = 0; k < tables.size(); ++k)
      if (!kept[k]) Remove(*tables[k]);
    if (!added.empty()) {
      std::size_t at = kindEnd > 0 ? kindEnd : text_.size();
      if (at > 0 && text_[at - 1] != '\n') added = places_.newline() + added;
      edits_.push_back({at, at, added});
    }
    return true;
  }

  // The start of the line after the table's last value (its header's when
  // it has none).
  std::size_t TableEnd(const toml::table& table) const {
    std::size_t end = places_.NextLine(places_.LineStart(table.source().begin.line));
    for (const auto& [key, node] : table)
      end = std::max(end, places_.NextLine(places_.Span(node).second - 1));
    return end;
  }

  void Update(const toml::table& table, const std::vector<KeyValue>& wanted) {
    std::string added;
    for (const KeyValue& kv : wanted) {
      const toml::node* node = table.get(kv.key);
      if (!node) {
        added += kv.key + " = " + kv.value + places_.newline();
        continue;
      }
      const auto [begin, end] = places_.Span(*node);
      if (std::string_view(text_).substr(begin, end - begin) == kv.value) continue;
      // The same value written otherwise ('literal', 0x10) stays as written.
      if (SameValue(*node, kv)) continue;
      edits_.push_back({begin, end, kv.value});
    }
    if (!added.empty()) {
      const std::size_t at = TableEnd(table);
      if (at > 0 && text_[at - 1] != '\n') added = places_.newline() + added;
      edits_.push_back({at, at, added});
    }
  }

  static bool SameValue(const toml::node& node, const KeyValue& kv) {
    if (const auto* s = node.as_string()) return TomlString(s->get()) == kv.value;
    if (const auto* n = node.as_integer()) return std::to_string(n->get()) == kv.value;
    return false;
  }

  // A table that goes takes its header, its values and the empty line
  // before it; comments after its values stay.
  void Remove(const toml::table& table) {
    std::size_t begin = places_.LineStart(table.source().begin.line);
    const std::size_t line = table.source().begin.line;
    if (line > 1) {
      const std::size_t previous = places_.LineStart(line - 1);
      const std::string_view blank = text_.substr(previous, begin - previous);
      if (blank.find_first_not_of(" \t\r\n") == std::string_view::npos) begin = previous;
    }
    edits_.push_back({begin, TableEnd(table), ""});
  }

  std::string_view text_;
  Places places_;
  const ProjectFile& project_;
  std::vector<Edit> edits_;
};

}  // namespace

bool SameProjectContents(const ProjectFile& a, const ProjectFile& b) {
  if (a.name != b.name || a.comment != b.comment || a.ti89 != b.ti89 || a.ti92p != b.ti92p ||
      a.modules != b.modules || a.output != b.output || a.tiles.size() != b.tiles.size() ||
      a.bitmaps.size() != b.bitmaps.size())
    return false;
  for (std::size_t i = 0; i < a.tiles.size(); ++i)
    if (a.tiles[i].name != b.tiles[i].name || a.tiles[i].size != b.tiles[i].size ||
        a.tiles[i].image != b.tiles[i].image)
      return false;
  for (std::size_t i = 0; i < a.bitmaps.size(); ++i)
    if (a.bitmaps[i].name != b.bitmaps[i].name || a.bitmaps[i].image != b.bitmaps[i].image) return false;
  return true;
}

std::string UpdatedProjectFileText(std::string_view text, const ProjectFile& project) {
  if (const std::optional<std::string> updated = Updater(text, project).Run()) {
    // What the file now says must be the project, or it is written anew.
    const ProjectFileResult check = ParseProjectFile(*updated, "project");
    if (check.ok() && SameProjectContents(check.project, project)) return *updated;
  }
  return ProjectFileText(project);
}

}  // namespace zub
