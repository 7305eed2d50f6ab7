#include "io/captable_reader.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "io/mapped_file.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

namespace {

std::vector<std::string_view> split_tokens(const std::string& line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\a'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (i > start) out.emplace_back(line.data() + start, i - start);
  }
  return out;
}

bool has_letter(std::string_view t) {
  return std::any_of(t.begin(), t.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

double number(std::string_view t) { return std::strtod(std::string(t).c_str(), nullptr); }

const char* const kHeader[6] = {"width(um)", "space(um)", "Ctot(Ff/um)", "Cc(Ff/um)", "Carea(Ff/um)", "Cfrg(Ff/um)"};

class CaptableReader {
 public:
  CaptableReader(int pass) : pass_(pass) {}

  int run(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
      ++lineno_;
      const std::vector<std::string_view> tokens = split_tokens(line);
      if (tokens.empty()) {
        if (!empty_line()) return -1;
        continue;
      }
      if (line[0] == '#' && state_ != State::PvLayer) continue;
      for (size_t k = 0; k < tokens.size(); ++k) {
        if (!token(tokens[k], k == 0, k + 1 == tokens.size())) return -1;
      }
    }
    // The end of the file ends the last table's rows like an empty line.
    if (!empty_line()) return -1;
    // A file cut short, or one that is no capacitance table at all, adds nothing.
    if (state_ != State::Outside) {
      fatal("ERROR: Unexpected End of Captable File.", "");
      return -1;
    }
    if (!sections_) {
      fatal("ERROR: No PROCESS_VARIATION or BASIC_CAP_TABLE Section in Captable File.", "");
      return -1;
    }
    return result_;
  }

  uint64_t layers() const { return layers_; }

 private:
  enum class State { Outside, Pv, PvLayer, PvVia, BctStart, BctLayerName, Header, Rows, BctNext };

  bool fatal(const char* message, std::string_view token) {
    print_error("%s\n", message);
    syntaxerror(lineno_, token);
    return false;
  }

  bool token(std::string_view t, bool first, bool last) {
    switch (state_) {
      case State::Outside:
        if (t == "PROCESS_VARIATION") {
          state_ = State::Pv;
          ++sections_;
        } else if (t == "BASIC_CAP_TABLE") {
          state_ = State::BctStart;
          dotspending_ = true;
          ++sections_;
        }
        return true;
      case State::Pv:
        if (t == "LAYER") {
          state_ = State::PvLayer;
          blockname_.clear();
          blocklayer_ = hashref{};
          property_.clear();
        } else if (t == "VIA") {
          state_ = State::PvVia;
        } else if (t == "END_PROCESS_VARIATION") {
          state_ = State::Outside;
        }
        return true;
      case State::PvVia:
        // The END of a via also ends the process-variation section.
        if (t == "END") state_ = State::Outside;
        return true;
      case State::PvLayer: return layer_token(t);
      case State::BctStart:
        // Until "...", the first token of a line must open or close the tables.
        if (!first && !dotspending_) return true;
        if (t == "...") {
          state_ = State::BctLayerName;
        } else if (t == "END_BASIC_CAP_TABLE") {
          state_ = State::Outside;
        } else if (!last) {
          return fatal("ERROR: Expected ... at BASIC_CAP_TABLE Statement.", t);
        }
        dotspending_ = false;
        return true;
      case State::BctLayerName: return table_layer(t);
      case State::BctNext:
        if (t == "END_BASIC_CAP_TABLE") {
          state_ = State::Outside;
          return true;
        }
        return table_layer(t);
      case State::Header: {
        if (t != kHeader[headerpos_]) {
          print_error("ERROR: Expected %s.\n", kHeader[headerpos_]);
          syntaxerror(lineno_, t);
          return false;
        }
        if (++headerpos_ == 6) {
          state_ = State::Rows;
          rowvalues_ = 0;
        }
        return true;
      }
      case State::Rows:
        if (has_letter(t))
          return fatal(
              "ERROR: Capacitance Table Value is Invalid, contains alphanumerics. Please Terminate Capacitance Table "
              "at last Row with a newline character.",
              t);
        // A row begins with the first value of a line and after every sixth value.
        if (first || rowvalues_ == 6) {
          if (!row_complete(t)) return false;
          rows_.emplace_back();
          rowvalues_ = 0;
        }
        {
          double* fields[6] = {&rows_.back().width, &rows_.back().space, &rows_.back().Ctot,
                               &rows_.back().Cc,    &rows_.back().Carea, &rows_.back().Cfrg};
          *fields[rowvalues_++] = number(t);
        }
        return true;
    }
    return true;
  }

  bool row_complete(std::string_view t) {
    if (!rows_.empty() && rowvalues_ != 6) return fatal("ERROR: Capacitance Table Row has fewer than six values.", t);
    return true;
  }

  // An empty line ends a layer's rows.
  bool empty_line() {
    if (state_ == State::Rows) {
      if (!row_complete("")) return false;
      store_rows();
      state_ = State::BctNext;
    }
    return true;
  }

  bool layer_token(std::string_view t) {
    if (blockname_.empty()) {
      blockname_ = std::string(t);
      return open_block();
    }
    if (t == "END") {
      ++layers_;
      state_ = State::Pv;
      return true;
    }
    if (property_.empty()) {
      if (t == "MinWidth" || t == "MinSpace" || t == "Height" || t == "Thickness" || t == "Resistance")
        property_ = std::string(t);
      return true;
    }
    const double v = number(t);
    liblayer_record* l = library.liblayerhash.valid(blocklayer_) ? &library.liblayerhash[blocklayer_] : nullptr;
    if (property_ == "MinWidth") {
      if (l) l->width = v;
    } else if (property_ == "Height") {
      if (pass_ == 1) {
        uint64_t b = 0;
        int s = 0;
        if (find_layer_by_height(&b, &s, v) == 1) library.liblayerhash[hashref{b, s}].captablealias = blockname_;
      }
    } else if (pass_ == 2 && l) {
      if (property_ == "MinSpace") l->minimumspace = v;
      else if (property_ == "Thickness") l->thickness = v;
      else l->resistance = v;
    }
    property_.clear();
    return true;
  }

  // The layer a LAYER block's values go to. False when a new layer finds its bucket full.
  bool open_block() {
    if (get_liblayerhash_indices(blockname_, &blocklayer_) == 1) return true;
    blocklayer_ = hashref{};
    result_ = 1;
    if (pass_ == 1) {
      print_warning("WARNING: Captable LAYER %s is NOT known from LEF!\n", blockname_.c_str());
      return true;
    }
    uint64_t b = 0;
    int s = 0;
    if (find_layer_by_captablealias(blockname_, &b, &s) == 1) {
      blocklayer_ = hashref{b, s};
      return true;
    }
    printf("WARNING: New Captable LAYER %s\n", blockname_.c_str());
    return library.liblayerhash.insert(blockname_, blocklayer_) == InsertStatus::Inserted;
  }

  bool table_layer(std::string_view t) {
    const std::string name(t);
    tablelayer_ = hashref{};
    uint64_t b = 0;
    int s = 0;
    if (find_layer_by_captablealias(name, &b, &s) == 1) {
      tablelayer_ = hashref{b, s};
    } else {
      print_warning("WARNING: New Captable LAYER %s\n", name.c_str());
      if (get_liblayerhash_indices(name, &tablelayer_) != 1) {
        tablelayer_ = hashref{};
        if (pass_ == 2) {
          print_warning(
              "ERROR: Unknown BASIC_CAP_TABLE Captable Layer %s. Must be defined in LEF or PROCESS_VARIATION captable "
              "section!\n",
              name.c_str());
          syntaxerror(lineno_, t);
          return false;
        }
        print_warning("WARNING: BASIC_CAP_TABLE Captable Layer %s is NOT known from LEF!\n", name.c_str());
        result_ = 1;
      }
    }
    rows_.clear();
    headerpos_ = 0;
    state_ = State::Header;
    return true;
  }

  // The interpolation expects ascending widths and, within a width, ascending spacings.
  void store_rows() {
    if (pass_ != 2 || !library.liblayerhash.valid(tablelayer_)) return;
    std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) {
      return a.width != b.width ? a.width < b.width : a.space < b.space;
    });
    library.liblayerhash[tablelayer_].captable = rows_;
  }

  int pass_;
  uint64_t lineno_ = 0;
  uint64_t layers_ = 0;
  int result_ = 0;
  State state_ = State::Outside;
  bool dotspending_ = true;  // the token right after BASIC_CAP_TABLE counts like a line's first
  std::string blockname_, property_;
  hashref blocklayer_, tablelayer_;
  int headerpos_ = 0;
  int sections_ = 0;  // PROCESS_VARIATION and BASIC_CAP_TABLE sections begun
  int rowvalues_ = 0;
  std::vector<liblayerhash_captable_record> rows_;
};

}  // namespace

int processcaptable(const std::string& path, int pass, uint64_t* layers) {
  print_info("Reading Captable file: %s\n", path.c_str());
  std::string text;
  if (!read_regular_file(path, text)) {
    print_error("ERROR: Unable to open Captable file %s.\n", path.c_str());
    return -1;
  }
  std::istringstream in(std::move(text));
  CaptableReader reader(pass);
  const int result = reader.run(in);
  if (layers) *layers = reader.layers();
  printf("Captable Contains %lu Layers.\n", static_cast<unsigned long>(reader.layers()));
  return result;
}

bool load_captable_file(const std::string& path) {
  if (!lefloaded) {
    print_error(
        "ERROR: LEF design data does NOT Exist in Memory!\nLoading a Capacitance Table requires LEF design data to be "
        "pre-loaded.\n");
    return false;
  }
  // Both passes write into the layers; a failure puts them back as they were.
  liblayerhash_table saved = library.liblayerhash;
  uint64_t layers = 0;
  const int first = processcaptable(path, 1, &layers);
  if (first < 0) {
    library.liblayerhash = std::move(saved);
    print_error("ERROR: Captable File Error! No Layer Information Added.\n");
    return false;
  }
  if (first == 1) print_info("INFO: Captable contains New or Different Layer Names from LEF.\n");
  if (processcaptable(path, 2, &layers) < 0) {
    library.liblayerhash = std::move(saved);
    return false;
  }
  return true;
}
