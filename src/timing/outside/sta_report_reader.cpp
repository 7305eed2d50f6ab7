#include "timing/outside/sta_report_reader.h"

#include <deque>
#include <string_view>
#include <vector>

#include "io/mapped_file.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/outside/outside_annotation.h"

namespace {

// Blanks, tabs, line ends and the bell character; colons belong to the tokens here.
const Separators kReportSeparators(std::string_view(" \t\n\r\a", 5));

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
bool lone_bar(std::string_view t) { return t == "|"; }

enum class Layout { None, PointTable, Bordered };

// One reading of a report. The annotation pass reads the file twice: once to find any syntax
// error with nothing stored, then storing.
class ReportReading {
 public:
  ReportReading(int pass, int step, uint64_t n, bool store) : pass_(pass), step_(step), n_(n), store_(store) {}

  // False after the syntax error line.
  bool read(std::string_view text) {
    TextLines lines(text);
    std::vector<std::string_view> tokens;
    for (std::string_view l; lines.next(l);) {
      line_ = lines.number();
      split_tokens(l, kReportSeparators, tokens);
      if (!line(tokens)) return false;
      if (!badnumber_.empty()) {
        syntaxerror(line_, badnumber_);
        return false;
      }
    }
    lastline_ = lines.number();
    return true;
  }
  uint64_t count() const { return count_; }
  uint64_t lastline() const { return lastline_; }
  std::vector<paths_record>& records() { return records_; }

 private:
  bool line(const std::vector<std::string_view>& tokens) {
    size_t i = 0;
    if (layout_ == Layout::None) {
      for (; i < tokens.size() && layout_ == Layout::None; ++i) choose(tokens[i]);
      if (layout_ == Layout::None) return true;
      // The rest of the line after the deciding keyword is read in the chosen layout.
    }
    if (layout_ == Layout::PointTable) return pass_ == 1 ? point_table_count(tokens, i) : point_table(tokens, i);
    return bordered(tokens, i);
  }

  void choose(std::string_view t) {
    if (t == "****************************************" || t == "Wire" || t == "Startpoint:")
      layout_ = Layout::PointTable;
    else if (t == "#" || t == "Encounter" || t == "Endpoint:")
      layout_ = Layout::Bordered;
  }

  // ---- records ----------------------------------------------------------------------------
  void start_record(double slack, double arrival, double required) {
    current_ = paths_record{};
    current_.slack = slack;
    current_.arrival = arrival;
    current_.required = required;
    points_.clear();
  }
  void complete_record() {
    if (store_) records_.push_back(std::move(current_));
    current_ = paths_record{};
    points_.clear();
  }
  // Sets the record's point at `index` (later points of an unfinished stage dropped).
  void put_point(size_t index, std::string_view name, hashref g) {
    if (points_.size() > index) points_.resize(index);
    points_.push_back(name);
    if (!store_) return;
    auto& items = current_.gatepins.items;
    if (items.size() > index) items.resize(index);
    items.push_back(g);
  }
  // A number of the report; one that is not finite refuses the file at the end of its line.
  double number(std::string_view t) {
    double v = 0.0;
    if (!token_number(t, v) && badnumber_.empty()) badnumber_ = t;
    return v;
  }
  hashref gatepin(std::string_view name) { return store_ ? outside_gatepin(step_, name) : hashref{}; }
  // The connection from -> to, its delays written when `overwrite` or when it is new.
  void stage(hashref from, std::string_view fromname, hashref to, std::string_view toname, const double* incr,
             const double* path, bool overwrite) {
    if (incr) offer(*incr, fromname, toname);
    if (!store_) return;
    GatepinRec& rec = design[step_].gatepins[from];
    const size_t before = rec.cons.size();
    const size_t k = outside_connection(step_, from, to);
    if (!overwrite && k < before) return;
    if (incr) connection_delays(step_, from)[k].rise = *incr;
    if (path) connection_delays(step_, from)[k].fall = *path;
  }
  void offer(double v, std::string_view from, std::string_view to) {
    if (store_) offer_maxdelay(v, from, to);
  }

  // ---- the "Point Incr Path" layout and the "Delay Time Description" layout -----------------
  // Waiting for a table; the header's first tokens skipped; the body.
  enum class PtState { Waiting, Header, Body, Columns };

  static bool description_header(const std::vector<std::string_view>& tokens, size_t i) {
    return i + 2 < tokens.size() && tokens[i] == "Delay" && tokens[i + 1] == "Time" && tokens[i + 2] == "Description";
  }
  // "Point Incr": the header of the next table, also where the last one was never completed.
  static bool new_point_table(const std::vector<std::string_view>& tokens, size_t k) {
    return k == 0 && tokens[k] == "Point" && tokens.size() > 1 && tokens[1] == "Incr";
  }
  void begin_point_table() {
    start_record(0.0, 0.0, 0.0);
    pointcount_ = 0;
    arrivalstate_ = requiredstate_ = 0;
    slackflag_ = false;
    incrcol_ = pathcol_ = 0;
    prevlast_ = 0;
    hasconn_ = false;
  }

  bool point_table(const std::vector<std::string_view>& tokens, size_t from) {
    if (ptstate_ == PtState::Columns || (ptstate_ == PtState::Waiting && description_header(tokens, from)))
      return description_line(tokens, from);
    size_t last = 0;  // the last token of this line taken by the point and column rules
    for (size_t k = from; k < tokens.size(); ++k) {
      const std::string_view t = tokens[k];
      const size_t i = k + 1;
      if (ptstate_ == PtState::Waiting) {
        if (t == "Point") {
          ptstate_ = PtState::Header;
          skip_ = 15;
        }
        continue;
      }
      if (ptstate_ == PtState::Header) {
        if (--skip_ == 0) {
          ptstate_ = PtState::Body;
          begin_point_table();
        }
        continue;
      }
      if (new_point_table(tokens, k)) {
        ptstate_ = PtState::Header;
        skip_ = 15;
      } else if (t == "slack") {
        slackflag_ = true;
      } else if (slackflag_) {
        if (i == 3) {
          current_.slack = number(t);
          complete_record();
          slackflag_ = false;
          arrivalstate_ = requiredstate_ = 0;
          ptstate_ = PtState::Waiting;
        }
      } else if (arrivalstate_ == 3) {
        current_.arrival = number(t);
        arrivalstate_ = 4;
      } else if (requiredstate_ == 3) {
        current_.required = number(t);
        requiredstate_ = 4;
      } else if (t == "input") {
      } else if (t == "data") {
        if (arrivalstate_ == 0) arrivalstate_ = 1;
        if (requiredstate_ == 0) requiredstate_ = 1;
      } else if (t == "arrival") {
        if (arrivalstate_ == 1) arrivalstate_ = 2;
      } else if (t == "required") {
        if (requiredstate_ == 1) requiredstate_ = 2;
      } else if (t == "time") {
        if (arrivalstate_ == 2) arrivalstate_ = 3;
        if (requiredstate_ == 2) requiredstate_ = 3;
      } else {
        point_rules(t, i);
        last = i;
      }
    }
    prevlast_ = last;
    return true;
  }

  void point_rules(std::string_view t, size_t i) {
    const bool open = arrivalstate_ != 4 && requiredstate_ != 4;
    if (i == 1 && prevlast_ == 2) {
      // A name too long for its line: its numbers wrapped onto this one.
      incrcol_ = 1;
      pathcol_ = 2;
    } else if (i == 1) {
      if (open) {
        const hashref g = gatepin(t);
        if (pointcount_ > 0) {
          if (store_) curconn_ = outside_connection(step_, prev_, g);
          connfrom_ = prev_;
          connfromname_ = prevname_;
          conntoname_ = t;
          hasconn_ = true;
        }
        cur_ = g;
        curname_ = t;
        put_point(pointcount_, t, g);
      }
      incrcol_ = 3;
      pathcol_ = 4;
      return;
    }
    // The numbers go onto the connection made last (numbers wrapped onto a line of their own
    // included), which need not start at the previous point.
    if (i == incrcol_ && open && pointcount_ > 0 && hasconn_) {
      const double v = number(t);
      offer(v, connfromname_, conntoname_);
      if (store_) connection_delays(step_, connfrom_)[curconn_].rise = v;
    }
    if (i == pathcol_ && open) {
      if (pointcount_ > 0 && hasconn_ && store_) connection_delays(step_, connfrom_)[curconn_].fall = number(t);
      prev_ = cur_;
      prevname_ = curname_;
      ++pointcount_;
    }
  }

  // The reference analyser's columns: Delay, Time, then the transition and the point; the
  // summary lines give the numbers first ("509.35 data arrival time", "-487.87 slack (VIOLATED)").
  bool description_line(const std::vector<std::string_view>& tokens, size_t from) {
    const size_t n = tokens.size() - from;
    auto at = [&](size_t k) { return tokens[from + k]; };
    // A new table before the last one was complete starts afresh: an unfinished path is dropped.
    if (ptstate_ == PtState::Waiting || description_header(tokens, from)) {
      ptstate_ = PtState::Columns;
      begin_point_table();
      columnsbody_ = false;
      return true;
    }
    if (!columnsbody_) {
      // The rule under the column names starts the body.
      columnsbody_ = n > 0 && at(0).substr(0, 3) == "---";
      return true;
    }
    if (n >= 2 && at(1) == "slack") {
      current_.slack = number(at(0));
      complete_record();
      ptstate_ = PtState::Waiting;
      return true;
    }
    if (n >= 4 && at(1) == "data" && at(3) == "time") {
      if (at(2) == "arrival" && arrivalstate_ == 0) {
        current_.arrival = number(at(0));
        arrivalstate_ = 4;
      } else if (at(2) == "required" && requiredstate_ == 0) {
        current_.required = number(at(0));
        requiredstate_ = 4;
      }
      return true;
    }
    if (arrivalstate_ == 4 || n < 4 || (at(2) != "^" && at(2) != "v") || at(3) == "input" || at(3) == "output")
      return true;
    if (pass_ == 1) {
      ++count_;
      return true;
    }
    const std::string_view name = at(3);
    const hashref g = gatepin(name);
    const double incr = number(at(0)), path = number(at(1));
    if (pointcount_ > 0) stage(prev_, prevname_, g, name, &incr, &path, true);
    put_point(pointcount_, name, g);
    prev_ = g;
    prevname_ = name;
    ++pointcount_;
    return true;
  }

  // Counting: one annotation per point line of a table.
  bool point_table_count(const std::vector<std::string_view>& tokens, size_t from) {
    if (ptstate_ == PtState::Columns || (ptstate_ == PtState::Waiting && description_header(tokens, from)))
      return description_line(tokens, from);
    bool first = true;
    for (size_t k = from; k < tokens.size(); ++k) {
      const std::string_view t = tokens[k];
      if (ptstate_ == PtState::Waiting) {
        if (t == "Point") {
          ptstate_ = PtState::Header;
          skip_ = 15;
        }
        first = false;
        continue;
      }
      if (ptstate_ == PtState::Header) {
        if (--skip_ == 0) {
          ptstate_ = PtState::Body;
          countstate_ = 0;
        }
        first = false;
        continue;
      }
      const bool atfirst = first && k == 0;
      first = false;
      if (new_point_table(tokens, k)) {
        ptstate_ = PtState::Header;
        skip_ = 15;
        continue;
      }
      if (countstate_ == 3) {
        if (t == "slack") ptstate_ = PtState::Waiting;
        continue;
      }
      if (t == "data") {
        countstate_ = 1;
      } else if (t == "arrival") {
        countstate_ = 2;
      } else if (t == "time") {
        countstate_ = 3;
      } else if (atfirst && t != "input" && prevlast_ != 2) {
        if (count_ > 1 && (prevlast_ == 1 || prevlast_ == 4 || prevlast_ >= 7)) {
          syntaxerror(line_, t);
          return false;
        }
        ++count_;
      }
    }
    prevlast_ = tokens.size();
    return true;
  }

  // ---- the bordered layout ------------------------------------------------------------------
  enum class BoxState { Header, Columns, Rows };

  bool bordered(const std::vector<std::string_view>& tokens, size_t from) {
    for (size_t k = from; k < tokens.size(); ++k) {
      const std::string_view t = tokens[k];
      const size_t i = k + 1;
      if (boxstate_ == BoxState::Header) {
        box_header(t, i);
        continue;
      }
      if (boxstate_ == BoxState::Columns) {
        if (ends_with(t, "-|")) begin_rows();
        continue;
      }
      if (!box_row_token(t, i)) return false;
    }
    return true;
  }

  void box_header(std::string_view t, size_t i) {
    if (t == "Path") pathflag_ = true;
    if (i == 2) {
      if (t == "Required" && headerstate_ == 0) headerstate_ = 1;
      else if (t == "Arrival" && headerstate_ == 2) headerstate_ = 3;
      else if (t == "Slack" && headerstate_ == 4) headerstate_ = 5;
    } else if (i == 4) {
      if (headerstate_ == 1) required_ = number(t), headerstate_ = 2;
      else if (headerstate_ == 3) arrival_ = number(t), headerstate_ = 4;
      else if (headerstate_ == 5) slack_ = number(t), headerstate_ = 6;
    }
    if (pathflag_ && t.size() > 1 && ends_with(t, "-+")) boxstate_ = BoxState::Columns;
  }

  void begin_rows() {
    boxstate_ = BoxState::Rows;
    latest_.clear();
    accum_.clear();
    prevaccum_.clear();
    inpin_.clear();
    outpin_.clear();
    start_record(slack_, arrival_, required_);
    skipcount_ = 1;
    pointcount_ = 0;
    emptyinstance_ = prevemptyinstance_ = false;
    pendingdelay_ = pendingarrival_ = 0.0;
    arrow_ = false;
    rowdata_ = false;
    bars_ = 0;
  }

  bool box_row_token(std::string_view t, size_t i) {
    if (i == 1) bars_ = 0;
    if (lone_bar(t)) {
      ++bars_;
    } else if (rowdata_ && bars_ == 4) {
      pendingdelay_ = number(t);
    } else if (rowdata_ && bars_ == 5) {
      pendingarrival_ = number(t);
    }
    if (ends_with(t, "-+")) {
      commit(true);
      boxstate_ = BoxState::Header;
      headerstate_ = 0;
      pathflag_ = false;
      bars_ = 0;
      return true;
    }
    if (i == 1 && skipcount_ == 0 && (pass_ == 1 ? count_ > 1 : n_ > 1) && lastexamined_ <= 7) {
      syntaxerror(line_, t);
      return false;
    }
    if (i == 2) {
      prevemptyinstance_ = emptyinstance_;
      emptyinstance_ = lone_bar(t);
      if (emptyinstance_) {
        rowdata_ = false;
        if (pass_ == 1) ++skipcount_;
      } else {
        name_piece(t);
      }
    } else if (i == 3) {
      if (!lone_bar(t)) name_piece(t);
    } else if (i == 4) {
      if (lone_bar(t)) {
        rowdata_ = false;  // a wrapped instance name continues
      } else {
        commit(false);
        if (rowdata_) inpin_.assign(t.data(), t.size());
      }
    } else if (i == 6 && rowdata_) {
      arrow_ = t == "->";
    } else if (i == 7 && rowdata_ && !lone_bar(t)) {
      outpin_.assign(t.data(), t.size());
    }
    lastexamined_ = i;
    return true;
  }

  void name_piece(std::string_view t) {
    prevaccum_ = accum_;
    accum_.append(t.data(), t.size());
    latest_.assign(t.data(), t.size());
    rowdata_ = true;
  }

  // The row before the one being read (or the last row, at the bottom border).
  void commit(bool bottom) {
    if (skipcount_ > 0) {
      --skipcount_;
    } else if (pass_ == 1) {
      count_ += 2;
    } else {
      const std::string& instance = bottom ? accum_ : prevaccum_;
      const bool port = bottom ? emptyinstance_ : prevemptyinstance_;
      const std::string fromname = port ? instance : instance + "/" + inpin_;
      const std::string toname = port ? instance : instance + "/" + outpin_;
      if (!port && !arrow_ && !bottom) {
        print_warning("WARNING: Ignoring single transition STA Gate Pin %s\n", fromname.c_str());
      } else {
        kept_.push_back(fromname);
        const std::string_view fromview = kept_.back();
        const hashref f = gatepin(fromview);
        put_point(points_.size(), fromview, f);
        if (arrow_) {
          kept_.push_back(toname);
          const std::string_view toview = kept_.back();
          const hashref g = gatepin(toview);
          stage(f, fromview, g, toview, &pendingdelay_, &pendingarrival_, false);
          put_point(points_.size(), toview, g);
        }
      }
    }
    accum_ = latest_;
    prevaccum_.clear();
    if (bottom) complete_record();
  }

  const int pass_;
  const int step_;
  const uint64_t n_;
  const bool store_;
  Layout layout_ = Layout::None;
  uint64_t line_ = 0, lastline_ = 0;
  uint64_t count_ = 0;
  std::vector<paths_record> records_;
  paths_record current_;
  std::vector<std::string_view> points_;  // names of the current record's points
  std::string_view badnumber_;            // the first number that is not finite

  // Point tables.
  PtState ptstate_ = PtState::Waiting;
  int skip_ = 0;
  size_t pointcount_ = 0;
  int arrivalstate_ = 0, requiredstate_ = 0, countstate_ = 0;
  bool slackflag_ = false, columnsbody_ = false;
  size_t incrcol_ = 0, pathcol_ = 0, prevlast_ = 0;
  hashref prev_, cur_;
  // The connection made last: its owner, its position in the owner's list, its two names.
  hashref connfrom_;
  size_t curconn_ = 0;
  bool hasconn_ = false;
  std::string_view prevname_, curname_, connfromname_, conntoname_;

  // Bordered tables.
  BoxState boxstate_ = BoxState::Header;
  int headerstate_ = 0;
  bool pathflag_ = false;
  double required_ = 0.0, arrival_ = 0.0, slack_ = 0.0;
  std::string latest_, accum_, prevaccum_, inpin_, outpin_;
  std::deque<std::string> kept_;  // names made of pieces, for the whole reading
  int skipcount_ = 0;
  bool emptyinstance_ = false, prevemptyinstance_ = false, arrow_ = false, rowdata_ = false;
  double pendingdelay_ = 0.0, pendingarrival_ = 0.0;
  int bars_ = 0;
  size_t lastexamined_ = 0;
};

void maximum_line() {
  print_info("INFO: Maximum STA Report Gate Delay: %2.3f, Arc (%s -> %s)\n", maxdelay, maxdelayfrom.c_str(),
             maxdelayto.c_str());
}

}  // namespace

uint64_t processSTAreport(const std::string& path, int step, int pass, uint64_t N) {
  print_info("Reading STA file: %s\n", path.c_str());
  MappedFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to open STA file %s.\n", path.c_str());
    return OUTSIDE_READ_FAILED;
  }
  if (pass == 1) {
    ReportReading counting(1, step, 0, false);
    if (!counting.read(file.text())) return OUTSIDE_READ_FAILED;
    if (counting.count() == 0) {
      syntaxerror(counting.lastline(), "Check File Format is an STA Report.");
      return OUTSIDE_READ_FAILED;
    }
    print_plain("STA file Contains %lu Gate Pin Annotations\n", static_cast<unsigned long>(counting.count()));
    return counting.count();
  }
  if (pass != 2) {
    maximum_line();
    return 0;
  }
  if (step < 0 || step >= FLOWSTEPNUM || !design[step].gatepins.built() || N == 0 || N != gatepinnum(step)) {
    print_error("ERROR: Gate Pin Table of %lu Buckets Not Built for the Flow Step.\n", static_cast<unsigned long>(N));
    return OUTSIDE_READ_FAILED;
  }
  {
    // A report with a syntax error stores nothing: it is read once without storing (and, when
    // it fails, once more to say why).
    bool ok;
    {
      MessageHold quiet;
      ok = ReportReading(2, step, N, false).read(file.text());
    }
    if (!ok) {
      ReportReading(2, step, N, false).read(file.text());
      return OUTSIDE_READ_FAILED;
    }
  }
  ReportReading storing(2, step, N, true);
  storing.read(file.text());
  design[step].paths = std::move(storing.records());
  design[step].pathsbuilt = true;
  maximum_line();
  return N;
}
