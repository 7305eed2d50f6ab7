#include "io/innovus_io_reader.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "io/mapped_file.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/toplevel_pins.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_table.h"
#include "shell/messages.h"

namespace {

enum class State { Top, Skip, Iopin, Side, Pin };

struct PinEntry {
  std::string name;
  double offset = 0, width = 0;
  bool hasname = false, hasoffset = false, haswidth = false;
};

// Blank, tab, newline and BEL separate words; a carriage return of a DOS line end as well.
bool separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\a' || c == '\r'; }

// The words of one line, "(" always a word of its own and "=" always one too.
void split_words(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (char c : line) {
    if (separator(c)) {
      flush();
    } else if (c == '(') {
      word += c;  // "(" ends its word: "(pin" is "(" then "pin"
      flush();
    } else if (c == '=') {
      flush();
      words.emplace_back("=");
    } else {
      word += c;
    }
  }
  flush();
}

bool positive_number(const std::string& word, double& value) {
  char* end = nullptr;
  value = strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0' && value > 0;
}

int side_of(const std::string& word) {
  if (word == "left") return SIDE_WEST;
  if (word == "bottom" || word == "down") return SIDE_SOUTH;
  if (word == "right") return SIDE_EAST;
  if (word == "top" || word == "up") return SIDE_NORTH;
  return -1;
}

// Places one entry; -1 after its message.
int place_pin(const PinEntry& pin, int side, int step) {
  std::string base, bit;
  uint64_t port = 0;
  const toplevel_port_lookup found = lookup_toplevel_port(pin.name, step, port, base, bit);
  if (found == toplevel_port_lookup::no_port || found == toplevel_port_lookup::no_bit) {
    print_error("ERROR: Port %s NOT found\n", (found == toplevel_port_lookup::no_port ? base : bit).c_str());
    return -1;
  }
  const int pair = side_pair(side);
  if (pin.offset < 0 ||
      pin.offset + pin.width > side_length(side, step) + (minimumpinspacingincoreside[pair] + pinsize[pair]) / 2) {
    print_one_attr(7, COLOUR_WARNING);
    printf("INFO: Pin %s is Out of Core Side Bounds (offsetvalue = %.3f, Side = %d)", pin.name.c_str(), pin.offset,
           side);
    print_one_attr(0, COLOUR_RESET);
    printf("\n");
    return -1;
  }
  double oldoffset = 0;
  const int oldside = find_pin_in_coresides(port, step, oldoffset);
  if (oldside >= 0) {
    print_warning("WARNING: Port %s is Placed! Will be made floating, in order to attempt to Set its new Port "
                  "Location to (offsetvalue = %.3f, Side = %d)\n",
                  pin.name.c_str(), pin.offset, side);
    remove_pin_from_coresides(oldside, port, step);
  }
  insert_pin_to_coresides(side, port, step, pin.offset);
  set_port_pin_record(port, side, pin.offset, step);
  print_info("INFO: Port %s Placed Successfully.\n", bit.c_str());
  return 0;
}

}  // namespace

int processInnovusIO(const std::string& path, int step) {
  print_info("Reading Innovus IO file: %s\n", path.c_str());
  std::string text;
  if (!read_regular_file(path, text)) {
    print_error("ERROR: Unable to open Innovus IO file %s.\n", path.c_str());
    return -1;
  }
  std::istringstream in(std::move(text));
  State state = State::Top;
  bool sections = false, closed = false;  // an iopin section begun, one ended
  int side = 0;
  PinEntry pin;
  int position = 0;  // of the word in the pin entry: "(" 1, "pin" 2, ...
  std::string line;
  std::vector<std::string> words;
  uint64_t lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    split_words(line, words);
    for (const std::string& w : words) {
      const bool open = w == "(", close = w == ")";
      switch (state) {
        case State::Top:
          if (close) return syntaxerror(lineno, "Unexpected closing bracket."), -1;
          if (w == "globals") state = State::Skip;
          if (w == "iopin") {
            state = State::Iopin;
            sections = true;
          }
          break;
        case State::Skip:
          if (open) return syntaxerror(lineno, "Unexpected opening bracket."), -1;
          if (close) state = State::Top;
          break;
        case State::Iopin:
          if (close) {
            state = State::Skip;
            closed = true;
          } else if (side_of(w) >= 0) {
            side = side_of(w);
            state = State::Side;
          }
          break;
        case State::Side:
          if (close) {
            state = State::Iopin;
          } else if (w == "pin") {
            state = State::Pin;
            pin = PinEntry{};
            position = 2;
          }
          break;
        case State::Pin: {
          if (open) return syntaxerror(lineno, "Unexpected opening bracket."), -1;
          if (close) {
            // An entry that ends before its name, offset or width has nothing to place.
            if (!pin.hasname || !pin.hasoffset || !pin.haswidth)
              return syntaxerror(lineno, "Incomplete pin entry."), -1;
            if (place_pin(pin, side, step) != 0) return -1;
            state = State::Side;
            break;
          }
          ++position;
          const char* error = nullptr;
          switch (position) {
            case 3: if (w != "name") error = "Expected name field."; break;
            case 5:
              if (w == "=") {
                error = "Expected pin name, but got =.";
              } else if (w.size() < 2 || w.front() != '"' || w.back() != '"') {
                error = "Expected quotes around pin name.";
              } else {
                for (char c : w)
                  if (c != '"') pin.name += c;
                pin.hasname = true;
              }
              break;
            case 6: if (w != "offset") error = "Expected offset field."; break;
            case 8:
              if (!positive_number(w, pin.offset)) error = "Invalid pin offset value.";
              pin.hasoffset = error == nullptr;
              break;
            case 9: if (w != "layer") error = "Expected layer field."; break;
            case 12: if (w != "width") error = "Expected width field."; break;
            case 14:
              if (!positive_number(w, pin.width)) error = "Invalid pin width value.";
              pin.haswidth = error == nullptr;
              break;
            case 15: if (w != "depth") error = "Expected depth field."; break;
            case 17: {
              double depth = 0;
              if (!positive_number(w, depth)) error = "Invalid pin depthvalue value.";
              break;
            }
            case 18: if (w != "place_status") error = "Expected place_status field."; break;
            case 4: case 7: case 10: case 13: case 16: case 19:
              if (w != "=") error = "Expected = field.";
              break;
            default: break;  // the layer number, the status word and anything after them
          }
          if (error) return syntaxerror(lineno, error), -1;
          break;
        }
      }
    }
  }
  // A file cut short, or one that is no pin file at all, is refused.
  if (state != State::Top && !(state == State::Skip && closed))
    return syntaxerror(lineno, "Unexpected End of Innovus IO File."), -1;
  if (!sections) return syntaxerror(lineno, "No iopin Section in Innovus IO File."), -1;
  return 0;
}
